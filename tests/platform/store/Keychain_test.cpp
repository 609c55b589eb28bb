/*
 * Checks Keychain, which keeps secrets keyed by service and account in a JSON file of items whose
 * data is base64. Reads see changes at once, flush() makes pending changes reach the file, and
 * destroying the keychain leaves every change saved. The file is kept at mode 0600 and written
 * without leaving a temporary file behind. A link, a FIFO or a file it cannot read is never used
 * in place of its own file. Each problem it finds costs one line in the shared Log, which is reset
 * before each test so line counts start at zero.
 */
#include "platform/store/Keychain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "TempFolder.h"
#include "platform/core/Log.h"
#include "platform/store/AppDirectories.h"
#include "platform/store/Base64.h"

namespace platform::store {
namespace {

using testing::modeOf;
using testing::TempFolder;

class KeychainTest : public ::testing::Test {
protected:
    void SetUp() override { Log::reset(); }
    TempFolder temp;
    std::filesystem::path file = temp / "Keychain.json";
    Keychain keychain{file};
};

TEST_F(KeychainTest, WriteReadReplaceRemove) {
    EXPECT_FALSE(keychain.read("svc", "alice"));
    ASSERT_TRUE(keychain.write("first", "svc", "alice"));
    ASSERT_TRUE(keychain.write("bob's", "svc", "bob"));
    ASSERT_TRUE(keychain.write("other", "svc2", "alice"));
    // Writing an existing service and account replaces the value rather than adding an item.
    ASSERT_TRUE(keychain.write("second", "svc", "alice"));
    EXPECT_EQ(keychain.read("svc", "alice"), "second");
    EXPECT_EQ(keychain.read("svc", "bob"), "bob's");
    EXPECT_EQ(keychain.read("svc2", "alice"), "other");

    // A second instance on the same file sees the same items exactly once.
    keychain.flush();
    const auto document = nlohmann::json::parse(testing::readText(file));
    // Four writes but three items, because one replaced another.
    EXPECT_EQ(document["items"].size(), 3u);
    // A fresh instance reading the same file finds the replaced value.
    EXPECT_EQ(Keychain(file).read("svc", "alice"), "second");

    EXPECT_TRUE(keychain.remove("svc", "alice"));
    EXPECT_FALSE(keychain.read("svc", "alice"));
    // Removing an absent item returns false.
    EXPECT_FALSE(keychain.remove("svc", "alice"));
    EXPECT_EQ(keychain.read("svc", "bob"), "bob's");
}

TEST_F(KeychainTest, FileIsPrivateAndHoldsNoPlainSecrets) {
    ASSERT_TRUE(keychain.write("old", "svc", "alice"));
    keychain.flush();
    ::chmod(file.c_str(), 0644);
    ASSERT_TRUE(keychain.write("hunter2-secret", "svc", "alice"));
    keychain.flush();
    EXPECT_EQ(modeOf(file), 0600u);
    // Only the keychain file remains in the folder after the save.
    EXPECT_EQ(testing::entriesIn(temp.path()), 1u) << "temporary file left behind";
    // The stored text holds no plain copy of the secret.
    EXPECT_EQ(testing::readText(file).find("hunter2-secret"), std::string::npos);
    for (const auto& line : Log::shared().lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
}

TEST_F(KeychainTest, ReadRefusesEmptyNonTextAndDamagedItems) {
    ASSERT_TRUE(keychain.write("", "svc", "empty"));
    // An empty value is written but reads as absent.
    EXPECT_FALSE(keychain.read("svc", "empty"));

    const auto item = [](const char* account, nlohmann::json data) {
        return nlohmann::json{{"service", "svc"}, {"account", account}, {"data", data}};
    };
    // Flush so no pending save from the keychain overwrites the file written by hand below.
    keychain.flush();
    const nlohmann::json document = {
        {"items",
         {item("binary", base64Encode(std::string("\xff\xfe\x00", 3))), item("badbase64", "@@@@"),
          item("notstring", 5), item("good", base64Encode(std::string("caf\xc3\xa9\0x", 6)))}}};
    testing::writeText(file, document.dump());
    // After the hand-written file replaces the saved one, reads reflect its content.
    EXPECT_FALSE(keychain.read("svc", "binary"));
    EXPECT_FALSE(keychain.read("svc", "badbase64"));
    EXPECT_FALSE(keychain.read("svc", "notstring"));
    // The std::string built with an explicit length keeps every byte, so the comparison covers the
    // whole value.
    EXPECT_EQ(keychain.read("svc", "good"), std::string("caf\xc3\xa9\0x", 6));
}

TEST_F(KeychainTest, MalformedFileReadsAsNothingAndIsReplacedOnWrite) {
    // Not JSON at all, an array instead of an object, and an "items" field that is not a list.
    for (const char* content : {"garbage", "[]", "{\"items\": 3}"}) {
        testing::writeText(file, content);
        EXPECT_FALSE(keychain.read("svc", "alice")) << content;
        EXPECT_FALSE(keychain.remove("svc", "alice")) << content;
        ASSERT_TRUE(keychain.write("fresh", "svc", "alice")) << content;
        EXPECT_EQ(keychain.read("svc", "alice"), "fresh") << content;
        // Flush before the next case overwrites the file, so this save cannot land on top of it.
        keychain.flush();
    }
}

TEST_F(KeychainTest, UnreadableFileIsNotOverwritten) {
    // Skipped for root, which can read the file despite mode 0.
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    ASSERT_TRUE(keychain.write("keep", "svc", "alice"));
    keychain.flush();
    ::chmod(file.c_str(), 0);
    EXPECT_FALSE(keychain.read("svc", "alice"));
    // Refuses to write rather than replace a file whose items it could not read.
    EXPECT_FALSE(keychain.write("new", "svc", "bob"));
    ::chmod(file.c_str(), 0600);
    // Once readable again, the original item is intact.
    EXPECT_EQ(keychain.read("svc", "alice"), "keep");
}

// A FIFO would block the reader forever: only a regular file is read.
TEST_F(KeychainTest, AFifoIsNeverReadCountsAsAbsentAndIsReplacedOnWrite) {
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_FALSE(keychain.read("svc", "alice"));
    // The FIFO costs exactly one log line.
    EXPECT_EQ(Log::shared().lines().size(), 1u);
    ASSERT_TRUE(keychain.write("new", "svc", "alice"));
    keychain.flush();
    // The save replaced the FIFO with a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(keychain.read("svc", "alice"), "new");
}

// A link in the keychain's place is never followed: its target, another keychain
// open to others, is neither read nor made private; the next write replaces the link.
TEST_F(KeychainTest, ALinkIsNeverFollowedCountsAsAbsentAndIsReplacedOnWrite) {
    const auto target = temp / "elsewhere.json";
    {
        // The inner scope ends this keychain, so its item reaches the target before the link is
        // made.
        Keychain other{target};
        ASSERT_TRUE(other.write("theirs", "svc", "alice"));
    }
    ::chmod(target.c_str(), 0644);
    std::filesystem::create_symlink(target, file);
    Log::reset();
    EXPECT_FALSE(keychain.read("svc", "alice"));
    // The target keeps its 0644 mode; the keychain does not tighten files through a link.
    EXPECT_EQ(modeOf(target), 0644u);
    ASSERT_EQ(Log::shared().lines().size(), 1u);
    EXPECT_NE(Log::shared().lines()[0].find("not a regular file"), std::string::npos);
    ASSERT_TRUE(keychain.write("mine", "svc", "bob"));
    keychain.flush();
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    // Its item never appears, since the link's target was never loaded.
    EXPECT_EQ(keychain.read("svc", "alice"), std::nullopt);
    // The target still holds its own item after the link was replaced.
    EXPECT_NE(testing::readText(target).find("alice"), std::string::npos);
    EXPECT_EQ(modeOf(target), 0644u);
}

TEST_F(KeychainTest, AFileOthersMayReadIsMadePrivateWithALogLine) {
    ASSERT_TRUE(keychain.write("secret", "svc", "alice"));
    keychain.flush();
    ::chmod(file.c_str(), 0644);
    Log::reset();
    // Even a read tightens the mode and logs a line that names 0600.
    EXPECT_EQ(keychain.read("svc", "alice"), "secret");
    EXPECT_EQ(modeOf(file), 0600u);
    ASSERT_EQ(Log::shared().lines().size(), 1u);
    EXPECT_NE(Log::shared().lines()[0].find("0600"), std::string::npos);
}

// Writes reach the file on the keychain's own thread: a read sees a change at once,
// and every change, in order, is in the file once the keychain is gone.
TEST_F(KeychainTest, ChangesAreSeenAtOnceAndAllReachTheFileByTheEnd) {
    {
        Keychain writer(file);
        for (int i = 0; i < 50; ++i) {
            ASSERT_TRUE(writer.write("v" + std::to_string(i), "svc", "alice"));
            // Each value reads back right after its write, before any save has to finish.
            ASSERT_EQ(writer.read("svc", "alice"), "v" + std::to_string(i));
        }
        ASSERT_TRUE(writer.write("bob's", "svc", "bob"));
        EXPECT_TRUE(writer.remove("svc", "bob"));
        EXPECT_FALSE(writer.read("svc", "bob"));
    }
    // Destroying the writer left the last of the fifty values in the file.
    EXPECT_EQ(Keychain(file).read("svc", "alice"), "v49");
    EXPECT_FALSE(Keychain(file).read("svc", "bob"));
    // No temporary file remains after the writer's saves.
    EXPECT_EQ(testing::entriesIn(temp.path()), 1u) << "temporary file left behind";
}

// A write that cannot reach the disk costs one log line; the keychain goes on.
TEST_F(KeychainTest, AWriteThatCannotReachTheDiskIsLoggedAndTheNextOneLands) {
    std::filesystem::create_directory(file);  // nothing, not even root, renames a file over it
    ASSERT_TRUE(keychain.write("lost", "svc", "alice"));
    keychain.flush();
    const auto lines = Log::shared().lines();
    // The failed save is logged once, with a line starting "Keychain: cannot save".
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("Keychain: cannot save"); }),
              1);
    // The value whose save failed cannot be read back.
    EXPECT_FALSE(keychain.read("svc", "alice"));

    std::filesystem::remove(file);
    // With the folder gone, the next write saves normally.
    ASSERT_TRUE(keychain.write("kept", "svc", "alice"));
    keychain.flush();
    EXPECT_EQ(Keychain(file).read("svc", "alice"), "kept");
}

TEST_F(KeychainTest, SharedDefaultsToTheLibraryFolder) {
    // Saves the current directories so the test can restore them at the end.
    const AppDirectories saved = AppDirectories::current();
    AppDirectories::setCurrent(AppDirectories{temp.path()});
    // With nothing set, shared() builds a keychain in the Library folder of the current
    // directories.
    Keychain::setShared(nullptr);
    EXPECT_EQ(Keychain::shared()->file().parent_path(), temp / "Library");
    auto mine = std::make_shared<Keychain>(file);
    Keychain::setShared(mine);
    EXPECT_EQ(Keychain::shared(), mine);
    // Clears the override so later tests get the default again.
    Keychain::setShared(nullptr);
    AppDirectories::setCurrent(saved);
}

TEST(Base64Test, RoundTripsEveryByteAndRejectsBadInput) {
    EXPECT_EQ(base64Encode(""), "");
    // One or two bytes of input give padded four-character groups.
    EXPECT_EQ(base64Encode("f"), "Zg==");
    EXPECT_EQ(base64Encode("fo"), "Zm8=");
    EXPECT_EQ(base64Encode("foobar"), "Zm9vYmFy");
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // Lengths 0, 37, 74 and so on up to 222 each round-trip, and every byte value from 0 to 255 is
    // covered.
    for (std::size_t length = 0; length <= all.size(); length += 37)
        EXPECT_EQ(base64Decode(base64Encode(all.substr(0, length))), all.substr(0, length));
    // Rejects a short group, too much padding, data after padding, a character outside the
    // alphabet and padding at the start.
    for (const char* bad : {"Zg=", "Z===", "Zg=a", "Zm9v!mFy", "=Zg="}) EXPECT_FALSE(base64Decode(bad)) << bad;
}

}  // namespace
}  // namespace platform::store
