// The device identifier: made once, kept in the keychain item, read back by
// every new user object; absent, empty or unreadable items are replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "app/Globals.h"
#include "platform/core/Log.h"
#include "platform/store/Keychain.h"
#include "services/TVKUser.h"
#include "support/TestDevice.h"

namespace {

namespace fs = std::filesystem;
using platform::store::Keychain;

// Only upper-case hex digits match, so a lower-case UUID text fails this check.
bool isUpperCaseUuid(const std::string& text) {
    static const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}");
    return std::regex_match(text, form);
}

class IdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place with a unique suffix, so each test starts with a fresh
        // keychain file.
        char pattern[] = "/tmp/pandori-identity-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        keychain_ = std::make_shared<Keychain>(dir_ / "keychain.json");
        // Made shared, this keychain is the one TVKUser reads and writes.
        Keychain::setShared(keychain_);
    }
    void TearDown() override {
        // Clearing the shared keychain and the shared user keeps neither the file nor a cached
        // identifier in the next test.
        Keychain::setShared(nullptr);
        keychain_.reset();  // its last writes end here
        TVKUser::resetShared();
        fs::remove_all(dir_);
    }

    std::optional<std::string> stored() const { return keychain_->read(kDeviceIdService, kDeviceIdAccount); }
    void store(const std::string& bytes) { keychain_->write(bytes, kDeviceIdService, kDeviceIdAccount); }
    // Changes the file by hand only after the keychain's own writes are in it.
    void replaceFile(const std::function<void()>& change) {
        // Flushing first keeps a pending keychain write from bringing back the file after it is
        // removed.
        keychain_->flush();
        fs::remove_all(keychain_->file());
        change();
    }

    fs::path dir_;
    std::shared_ptr<Keychain> keychain_;
};

TEST_F(IdentityTest, FirstUseMakesAnUpperCaseUuidAndStoresExactlyIt) {
    const auto id = TVKUser().getUUID();
    ASSERT_TRUE(id);
    EXPECT_EQ(id->size(), 36u);
    EXPECT_TRUE(isUpperCaseUuid(*id)) << *id;
    EXPECT_EQ(stored(), id);
}

TEST_F(IdentityTest, TheCachedValueIsNotReadAgainAndANewObjectReadsTheItem) {
    TVKUser user;
    const auto first = user.getUUID();
    const std::string changed = "0A1B2C3D-0000-4000-8000-00000000000E";
    store(changed);
    // The object keeps its first answer, so the stored change is not seen; only a new object reads
    // the item again.
    EXPECT_EQ(user.getUUID(), first);
    EXPECT_EQ(TVKUser().getUUID(), changed);
}

TEST_F(IdentityTest, AUuidTextOfEitherCaseIsReturnedUnchanged) {
    // A lower-case UUID is accepted and kept as it is, not upper-cased, though new identifiers are
    // made upper-case.
    for (const std::string text : {"ABCDEF01-2345-6789-ABCD-EF0123456789", "abcdef01-2345-6789-abcd-ef0123456789"}) {
        store(text);
        EXPECT_EQ(TVKUser().getUUID(), text);
        EXPECT_EQ(stored(), text);
    }
}

// Anything but a UUID text would be sent in every page request's user agent.
TEST_F(IdentityTest, AnItemThatIsNoUuidIsReplacedWithALogLine) {
    // Clearing the log makes the count below cover only these five items.
    platform::Log::reset();
    const std::string uuid = "ABCDEF01-2345-6789-ABCD-EF0123456789";
    // A trailing newline, a non-hex last digit and a 1 MiB text are each refused along with the
    // plainly wrong ones.
    for (const std::string& text : std::vector<std::string>{"not a uuid", " 标识 \n", uuid + "\n",
                                   "ABCDEF01-2345-6789-ABCD-EF012345678G", std::string(1 << 20, 'A')}) {
        store(text);
        const auto id = TVKUser().getUUID();
        ASSERT_TRUE(id);
        EXPECT_TRUE(isUpperCaseUuid(*id)) << *id;
        EXPECT_EQ(stored(), id);
    }
    const auto lines = platform::Log::shared().lines();
    // Each of the five refused items writes exactly one line.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.starts_with("device identifier in the keychain is no UUID"); }),
              5);
}

TEST_F(IdentityTest, AbsentItemsAreReplacedByANewIdentifier) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    // Both bad items and a corrupt or unwritable file still lead to a new, well-formed identifier.
    const Case cases[] = {
        {"empty data", [this] { store(""); }},
        {"not UTF-8", [this] { store("\xff\xfe\xfd"); }},
        {"file that is no keychain", [this] { std::ofstream(keychain_->file()) << "{{ garbage"; }},
        {"file that is a folder", [this] { fs::create_directory(keychain_->file()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replaceFile(c.prepare);
        const auto id = TVKUser().getUUID();
        ASSERT_TRUE(id);
        EXPECT_TRUE(isUpperCaseUuid(*id)) << *id;
    }
    // Where the file can be written again the new identifier is kept.
    replaceFile([this] { store(""); });
    // The new identifier is written back and read again unchanged.
    const auto id = TVKUser().getUUID();
    EXPECT_EQ(stored(), id);
}

TEST_F(IdentityTest, ResetMakesADifferentIdentifierThatNewObjectsRead) {
    TVKUser user;
    const auto before = user.getUUID();
    // resetUUID also updates the object's own cached value, so its getUUID gives the new
    // identifier.
    const auto after = user.resetUUID();
    ASSERT_TRUE(after);
    EXPECT_NE(after, before);
    EXPECT_TRUE(isUpperCaseUuid(*after));
    EXPECT_EQ(user.getUUID(), after);
    EXPECT_EQ(TVKUser().getUUID(), after);
    EXPECT_EQ(stored(), after);
}

TEST_F(IdentityTest, TheSharedUserIsOneObject) {
    // Both calls give the same pointer, and its identifier matches a fresh object's because both
    // read the one keychain item.
    EXPECT_EQ(TVKUser::sharedUser(), TVKUser::sharedUser());
    EXPECT_EQ(TVKUser::sharedUser()->getUUID(), TVKUser().getUUID());
}

class KeychainPlacementTest : public testsupport::TestDevice {};

TEST_F(KeychainPlacementTest, TheKeychainFileIsPrivateInsideTheDataFolder) {
    launch();
    idle();
    Keychain::shared()->flush();
    const auto file = Keychain::shared()->file();
    // A relative path whose first part is not ".." means the file lies inside the data folder.
    const auto relative = fs::relative(file, dataDir());
    EXPECT_FALSE(relative.empty());
    EXPECT_NE(relative.begin()->string(), "..") << file;
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0) << file;
    // Only the owner may read and write the file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Keychain::shared()->read(kDeviceIdService, kDeviceIdAccount), gStrToken);
}

}  // namespace
