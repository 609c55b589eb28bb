/*
 * Checks UserDefaults against a JSON file in a scratch folder. Registered defaults sit beneath
 * persisted values and are never written. Set values survive a reload from a file with mode 0600,
 * and a malformed file reads as empty. Typed reads convert or clamp values, concurrent writers
 * lose no key, and the shared standard instance can be swapped and reset.
 */
#include "platform/store/UserDefaults.h"

#include <climits>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/core/Log.h"

namespace platform::store {
namespace {

using nlohmann::json;
using testing::TempFolder;

class UserDefaultsTest : public ::testing::Test {
protected:
    // Clearing the log makes the log-line counts below see only this test's output.
    void SetUp() override { Log::reset(); }
    TempFolder temp;
    // Declared after temp, so the folder exists before this path is built from it.
    std::filesystem::path file = temp / "defaults.json";
};

TEST_F(UserDefaultsTest, PersistentDomainWinsAndRegistrationStaysInMemory) {
    UserDefaults defaults(file);
    defaults.registerDefaults({{"server", "a.example"}, {"port", 80}});
    // Only port overlaps: the second call gives 8080, and server stays from the first call.
    defaults.registerDefaults({{"port", 8080}});  // merged, later wins
    EXPECT_EQ(defaults.stringForKey("server"), "a.example");
    EXPECT_EQ(defaults.integerForKey("port"), 8080);
    // Registering does not put a key into the persistent domain.
    EXPECT_FALSE(defaults.persistentHas("server"));

    defaults.setObject("server", "b.example");
    EXPECT_EQ(defaults.stringForKey("server"), "b.example");
    defaults.removeObject("server");
    // Removing the persisted value uncovers the registered one again.
    EXPECT_EQ(defaults.stringForKey("server"), "a.example");

    EXPECT_FALSE(defaults.objectForKey("missing"));
    EXPECT_EQ(defaults.integerForKey("missing"), 0);
}

TEST_F(UserDefaultsTest, SetWritesThroughToThePrivateFile) {
    {
        UserDefaults defaults(file);
        defaults.registerDefaults({{"registered", true}});
        defaults.setObject("token", json{{"id", 7}});
        defaults.setObject("gone", 1);
        defaults.setObject("gone", nullptr);  // null removes
    }
    // Owner read and write only.
    EXPECT_EQ(testing::modeOf(file), 0600u);
    // Only defaults.json itself may remain in the folder.
    EXPECT_EQ(testing::entriesIn(temp.path()), 1u) << "temporary file left behind";
    const UserDefaults reloaded(file);
    EXPECT_EQ(reloaded.objectForKey("token"), (json{{"id", 7}}));
    EXPECT_FALSE(reloaded.persistentHas("gone"));
    // Registered values were never written, so a fresh instance lacks them.
    EXPECT_FALSE(reloaded.objectForKey("registered"));
}

TEST_F(UserDefaultsTest, MalformedFileCountsAsEmptyAndIsLoggedOnce) {
    // One case is broken syntax and the other is valid JSON but an array, not an object; both must
    // read as empty.
    for (const char* content : {"{not json", "[1,2]"}) {
        Log::reset();
        testing::writeText(file, content);
        UserDefaults defaults(file);
        EXPECT_FALSE(defaults.objectForKey("anything"));
        EXPECT_EQ(defaults.integerForKey("anything"), 0);
        // Each load of a bad file logs exactly one line.
        EXPECT_EQ(Log::shared().lines().size(), 1u) << content;
        defaults.setObject("k", "v");
        // Setting a key replaces the malformed file with readable content.
        EXPECT_EQ(UserDefaults(file).stringForKey("k"), "v");
    }
}

TEST_F(UserDefaultsTest, SynchronizeReportsWriteFailure) {
    // With no file, synchronize has nothing to write and succeeds.
    UserDefaults inMemory;
    EXPECT_TRUE(inMemory.synchronize());
    // The parent folder does not exist, so the write fails, but the value stays readable in
    // memory.
    UserDefaults unwritable(temp / "no-such-folder" / "defaults.json");
    unwritable.setObject("k", 1);
    EXPECT_FALSE(unwritable.synchronize());
    EXPECT_EQ(unwritable.integerForKey("k"), 1);
}

TEST_F(UserDefaultsTest, TypedReadsConvertValues) {
    UserDefaults defaults;
    defaults.registerDefaults({{"int", 42},
                               {"float", -3.9},
                               {"huge", 1e30},
                               {"bool", true},
                               {"text", "  -17abc"},
                               {"word", "abc"},
                               {"list", json::array({1})},
                               {"big", 18446744073709551615ull}});
    // Worked conversions: -3.9 truncates toward zero to -3; 1e30 and 18446744073709551615 clamp to
    // LLONG_MAX; true reads as 1 and as the text "1"; "  -17abc" gives -17 from its leading
    // digits; an array gives 0 and no string.
    const struct {
        const char* key;
        long long integer;
        std::optional<std::string> text;
    } cases[] = {
        {"int", 42, "42"},         {"float", -3, "-3.9"},   {"huge", LLONG_MAX, "1e+30"},
        {"bool", 1, "1"},          {"text", -17, "  -17abc"}, {"word", 0, "abc"},
        {"list", 0, std::nullopt}, {"big", LLONG_MAX, "18446744073709551615"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defaults.integerForKey(c.key), c.integer) << c.key;
        EXPECT_EQ(defaults.stringForKey(c.key), c.text) << c.key;
    }
}

// Reading skips leading whitespace and takes one optional sign, then digits up to the first
// non-digit, saturating at the long long limits. For example, "- 5" is 0 because a blank follows
// the sign, and "3.99" stops at the dot.
TEST(ParseIntegerTest, FollowsThePlatformRule) {
    const struct {
        const char* text;
        long long expected;
    } cases[] = {
        {"123", 123},
        {"\t\n +45x", 45},
        {"-0012", -12},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"3.99", 3},
        {"9223372036854775807", LLONG_MAX},
        {"9223372036854775808", LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN},
        {"-99999999999999999999999", LLONG_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(parseInteger(c.text), c.expected) << '"' << c.text << '"';
}

// Four threads each write 25 distinct keys, named from t*100+i (thread 2, i 7 gives "k207"), with
// reads interleaved.
TEST_F(UserDefaultsTest, ConcurrentWritersKeepEveryKey) {
    UserDefaults defaults(file);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 25; ++i) {
                defaults.setObject("k" + std::to_string(t * 100 + i), i);
                defaults.stringForKey("k0");
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // A fresh load proves all 100 writes reached the file.
    const UserDefaults reloaded(file);
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i) EXPECT_EQ(reloaded.integerForKey("k" + std::to_string(t * 100 + i)), i);
}

TEST_F(UserDefaultsTest, StandardIsReplaceableAndResets) {
    auto mine = std::make_shared<UserDefaults>(file);
    UserDefaults::setStandard(mine);
    UserDefaults::standard().setObject("k", "v");
    EXPECT_EQ(mine->stringForKey("k"), "v");
    // Clearing the standard instance yields a fresh one that lacks k and synchronizes
    // successfully.
    UserDefaults::setStandard(nullptr);
    EXPECT_FALSE(UserDefaults::standard().objectForKey("k"));
    EXPECT_TRUE(UserDefaults::standard().synchronize());
}

}  // namespace
}  // namespace platform::store
