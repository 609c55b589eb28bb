/*
 * Checks AppDirectories::prepare. It builds the data folder with documents, library and tmp
 * folders inside it, each with mode 0700. It leaves the mode of an existing data folder alone but
 * tightens its own folders. It refuses symbolic links, plain files, an empty path and folders
 * owned by another user, and puts the reason in an optional error string. TempFolder gives each
 * test a scratch folder; modeOf reads a path's permission bits.
 */
#include "platform/store/AppDirectories.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "TempFolder.h"

namespace platform::store {
namespace {

using testing::modeOf;
using testing::TempFolder;

TEST(AppDirectoriesTest, PrepareCreatesPrivateFolders) {
    TempFolder temp;
    std::string error;
    // Neither "app" nor "data" exists yet, so prepare must create the missing parents.
    const auto dirs = AppDirectories::prepare(temp / "app" / "data", &error);
    ASSERT_TRUE(dirs) << error;
    EXPECT_EQ(dirs->temporary(), dirs->dataDir / "tmp");
    for (const auto& folder : {dirs->dataDir, dirs->documents(), dirs->library(), dirs->temporary()}) {
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
    // The temporary folder lives inside the data folder, not in the system one.
    EXPECT_NE(dirs->temporary(), std::filesystem::temp_directory_path());
}

TEST(AppDirectoriesTest, PrepareLeavesAnExistingDataFolderAndTightensOurFoldersInside) {
    TempFolder temp;
    // Tried with an ordinary 0755 folder and with a world-writable sticky 01777 one.
    for (const mode_t given : {mode_t{0755}, mode_t{01777}}) {
        const auto dataDir = temp / ("data" + std::to_string(given));
        std::filesystem::create_directories(dataDir / "Library");
        ::chmod(dataDir.c_str(), given);
        ::chmod((dataDir / "Library").c_str(), 0777);
        // A null error pointer is accepted when the reason is not wanted.
        ASSERT_TRUE(AppDirectories::prepare(dataDir, nullptr));
        // A shared folder (like /tmp, mode 1777) stays shared; only our folders are private.
        EXPECT_EQ(modeOf(dataDir), given);
        // The Library folder was made 0777 beforehand and comes back 0700.
        EXPECT_EQ(modeOf(dataDir / "Library"), 0700u);
        // tmp did not exist and is created private.
        EXPECT_EQ(modeOf(dataDir / "tmp"), 0700u);
    }
}

TEST(AppDirectoriesTest, PrepareRefusesSymlinksAndFiles) {
    TempFolder temp;
    std::filesystem::create_directory(temp / "real");
    std::filesystem::create_directory_symlink(temp / "real", temp / "link");
    std::string error;
    EXPECT_FALSE(AppDirectories::prepare(temp / "link", &error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;

    // A link planted in place of a subfolder is refused as well.
    std::filesystem::create_directory(temp / "data");
    // The symlink is placed where tmp would go; prepare refuses it rather than use the linked
    // folder.
    std::filesystem::create_directory_symlink(temp / "real", temp / "data" / "tmp");
    EXPECT_FALSE(AppDirectories::prepare(temp / "data", &error));

    testing::writeText(temp / "file", "x");
    EXPECT_FALSE(AppDirectories::prepare(temp / "file", &error));
    // An empty path is refused rather than resolved.
    EXPECT_FALSE(AppDirectories::prepare("", &error));
}

TEST(AppDirectoriesTest, PrepareRefusesAPrivateFolderOwnedByAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can hand a folder to another user";
    TempFolder temp;
    std::filesystem::create_directories(temp / "data" / "Library");
    // Hands Library to another uid, which needs root; hence the skip above.
    ASSERT_EQ(::chown((temp / "data" / "Library").c_str(), 65534, 65534), 0);
    std::string error;
    EXPECT_FALSE(AppDirectories::prepare(temp / "data", &error));
    EXPECT_NE(error.find("another user"), std::string::npos) << error;
}

}  // namespace
}  // namespace platform::store
