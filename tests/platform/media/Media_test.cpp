/*
 * Exercises the photo album and the crop editor against real files and a manually clocked run
 * loop. The album tests save from many threads and check that every result decodes, that opaque
 * pictures become .jpg and translucent ones .png, and that an empty picture is refused. A
 * parameterised suite puts hostile folders, links and files under a sticky, world-writable root
 * and checks what the album writes, refuses and logs. The crop tests check the output size rule,
 * and that confirm works off the main thread and answers, like cancel, through the done callback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <set>
#include <thread>

#include "platform/store/TempFolder.h"
#include "platform/core/Log.h"
#include "platform/media/CropEditor.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/runloop/GlobalQueue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/store/AtomicFile.h"

namespace platform::media {
namespace {

// Appends one RGBA quadruple per pixel, so solid(4, 4, 255) holds 64 bytes; only alpha varies, and
// alpha is what decides the saved format below.
image::Image solid(int width, int height, std::uint8_t alpha) {
    image::Image picture{width, height, {}};
    for (int i = 0; i < width * height; ++i) picture.rgba.insert(picture.rgba.end(), {200, 40, 10, alpha});
    return picture;
}

class PhotoAlbumTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the Xs of the buffer itself, giving each test a fresh folder that
        // TearDown removes with everything in it.
        char pattern[] = "/tmp/pandori-album-XXXXXX";
        root_ = mkdtemp(pattern);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::filesystem::path root_;
};

TEST_F(PhotoAlbumTest, ConcurrentSavesEachWriteACompleteFileOfTheirOwn) {
    const PhotoAlbum album(root_ / "PhotoAlbum");
    const image::Image opaque = solid(64, 48, 255);
    const image::Image translucent = solid(8, 8, 100);
    std::vector<std::thread> savers;
    for (int i = 0; i < 8; ++i)
        savers.emplace_back([&, i] {
            // Odd threads save the 64x48 opaque picture and even threads the 8x8 translucent one,
            // so each kind is saved 16 times out of 32.
            for (int j = 0; j < 4; ++j) EXPECT_TRUE(album.save(i % 2 ? opaque : translucent));
        });
    for (auto& saver : savers) saver.join();

    const auto names = album.contents();
    ASSERT_EQ(names.size(), 32u);
    // Putting the names in a set catches two saves that picked the same name: 32 distinct names
    // mean none overwrote another.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 32u);
    std::size_t jpegs = 0;
    for (const auto& name : names) {
        const auto file = store::readWholeFile(album.folder() / name);
        const auto picture = image::decode(file.bytes);
        ASSERT_TRUE(picture) << name;
        if (name.ends_with(".jpg")) {
            ++jpegs;
            EXPECT_EQ(picture->width, 64);
        } else {
            EXPECT_TRUE(name.ends_with(".png")) << name;
            // Byte 3 is the first pixel's alpha; keeping 100 shows the translucent picture went to
            // a format that stores transparency.
            EXPECT_EQ(picture->rgba[3], 100) << "transparency is kept";
        }
    }
    EXPECT_EQ(jpegs, 16u);
    // No temporary file is left behind.
    std::size_t entries = 0;
    // Counts every directory entry, not only what contents() lists, so a leftover temporary file
    // would push the count past 32.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(album.folder())) ++entries;
    EXPECT_EQ(entries, 32u);
}

TEST_F(PhotoAlbumTest, AnEmptyPictureIsNotSaved) {
    const PhotoAlbum album(root_ / "PhotoAlbum");
    std::string error;
    // A default Image has no pixels; save must fail and fill in the error text.
    EXPECT_FALSE(album.save(image::Image{}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(album.contents().empty());
}

// A data folder every user may write to (mode 1777): what another user put at
// "PhotoAlbum" is never used. Running as root, "another user" is uid 65534.
struct HostileAlbumCase {
    const char* name;
    enum Kind { OwnFolderOpenToOthers, OthersLink, OthersFolder, File } kind;
    bool saves;
    friend void PrintTo(const HostileAlbumCase& c, std::ostream* out) { *out << c.name; }
};

class HostileAlbumTest : public PhotoAlbumTest, public ::testing::WithParamInterface<HostileAlbumCase> {
protected:
    static constexpr uid_t kOtherUser = 65534;
    // Gives `path` (not what it links to) to the other user; false when we may not.
    static bool giveAway(const std::filesystem::path& path) { return ::lchown(path.c_str(), kOtherUser, kOtherUser) == 0; }

    // Sorted so the listing compares equal to an expected vector whatever order the directory
    // yields.
    static std::vector<std::string> filesIn(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_P(HostileAlbumTest, OnlyAPrivateFolderOfOursIsUsed) {
    const auto& c = GetParam();
    ASSERT_EQ(::chmod(root_.c_str(), 01777), 0);
    const auto folder = root_ / "PhotoAlbum";
    const auto victim = root_ / "victim";  // a folder of someone's that a link leads to
    std::filesystem::create_directory(victim);
    ::chmod(victim.c_str(), 0755);
    // If the album wrote through a link into the victim folder, the listing checked later would no
    // longer be just this file.
    store::writeFileAtomically(victim / "IMG_planted.jpg", "planted", 0644);
    switch (c.kind) {
        case HostileAlbumCase::OwnFolderOpenToOthers:
            // Our own folder left open to everyone: the album is expected to use it, and the
            // checks below want it at 0700 afterwards.
            std::filesystem::create_directory(folder);
            ::chmod(folder.c_str(), 0777);
            break;
        case HostileAlbumCase::OthersLink:
            std::filesystem::create_directory_symlink(victim, folder);
            // The result is not checked: the case expects no save whether or not the link could be
            // handed over.
            giveAway(folder);
            break;
        case HostileAlbumCase::OthersFolder:
            std::filesystem::create_directory(folder);
            ::chmod(folder.c_str(), 0777);
            store::writeFileAtomically(folder / "IMG_planted.jpg", "planted", 0644);
            // Without root the folder stays ours and would not be another user's, so the case is
            // skipped.
            if (!giveAway(folder)) GTEST_SKIP() << "only root can give a folder to another user";
            break;
        case HostileAlbumCase::File:
            store::writeFileAtomically(folder, "not a folder", 0644);
            break;
    }
    // Clears earlier log lines so the count below covers this album only.
    Log::reset();
    const PhotoAlbum album(folder);
    std::string error;
    const auto saved = album.save(solid(4, 4, 255), &error);
    EXPECT_EQ(saved.has_value(), c.saves) << error;
    EXPECT_EQ(filesIn(victim), std::vector<std::string>{"IMG_planted.jpg"});
    EXPECT_EQ(store::testing::modeOf(victim), 0755u);
    struct stat info {};
    // lstat reports on a link itself rather than on its target, so the link case is checked as
    // planted.
    ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
    if (c.saves) {
        EXPECT_EQ(album.contents(), std::vector<std::string>{*saved});
        // The mask keeps the sticky and set-id bits too, so the folder must be exactly 0700.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_TRUE(Log::shared().lines().empty());
        return;
    }
    EXPECT_TRUE(album.contents().empty()) << "nothing of another user's shows";
    if (c.kind == HostileAlbumCase::OthersFolder) {
        // The other user's folder keeps its mode and its planted file: the album neither changed
        // nor emptied it.
        EXPECT_EQ(info.st_mode & 07777, 0777u);
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{"IMG_planted.jpg"});
    }
    const auto lines = Log::shared().lines();
    // A refusal logs exactly one line, carrying the same text save put in error.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("photo album: ")) << lines[0];
    EXPECT_NE(lines[0].find(error), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(
    DataFolders, HostileAlbumTest,
    ::testing::Values(HostileAlbumCase{"own_folder_open_to_others", HostileAlbumCase::OwnFolderOpenToOthers, true},
                      HostileAlbumCase{"others_link_to_a_folder", HostileAlbumCase::OthersLink, false},
                      HostileAlbumCase{"others_folder_open_to_all", HostileAlbumCase::OthersFolder, false},
                      HostileAlbumCase{"a_file", HostileAlbumCase::File, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Heights follow outputWidth × crop height ÷ crop width with the fraction dropped: 640 × 239.7 ÷
// 320 = 479.4 gives 479, and 640 × 0.1 ÷ 320 = 0.2 gives 0. Past the cap both sides shrink but the
// 3:4 frame is kept: 5477 × 4 ÷ 3 = 7302.67 gives 7302.
TEST(CropEditorTest, OutputSizeFollowsTheCropFrameWithinTheCap) {
    CropEditor editor("layout");
    const struct {
        const char* name;
        Size crop;
        double outputWidth;
        int width, height;
    } cases[] = {
        {"landscape", {320, 240}, 640, 640, 480},
        {"fraction dropped", {320, 239.7}, 640, 640, 479},
        {"portrait", {240, 320}, 600, 600, 800},
        {"portrait beyond the cap", {240, 320}, 8000, 5477, 7302},
        {"too thin for a row", {320, 0.1}, 640, 640, 0},
        {"no output width", {320, 240}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        editor.cropSize = c.crop;
        editor.outputWidth = c.outputWidth;
        EXPECT_EQ(editor.outputSize(), std::make_pair(c.width, c.height)) << c.name;
    }
}

TEST(CropEditorTest, ConfirmCropsTheCentreOnTheQueueThenCallsBackOnTheMainThread) {
    // A manual clock and a fresh global queue keep run-loop state from earlier tests out of this
    // one.
    RunLoop::reset(std::make_shared<ManualClock>());
    GlobalQueue::reset();
    auto editor = std::make_shared<CropEditor>("layout");
    // Left third red, middle blue, right third red: a square crop of a 3:1 picture is all blue.
    image::Image source = solid(300, 100, 255);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x) {
            // Pixels are stored row by row, four bytes each, so (y × 300 + x) × 4 is pixel (x, y);
            // alpha stays 255.
            std::uint8_t* p = &source.rgba[(y * 300 + x) * 4];
            p[0] = 0, p[1] = 0, p[2] = 255;
        }
    editor->sourceImage = makePicture(source);
    // A 100x100 frame centred on the 300x100 picture covers exactly columns 100 to 199, the blue
    // band; output width 50 halves it.
    editor->cropSize = {100, 100};
    editor->outputWidth = 50;
    std::vector<std::pair<Picture, bool>> calls;
    editor->doneCallback = [&](Picture picture, bool cancelled) {
        EXPECT_TRUE(RunLoop::main().isMainThread());
        calls.emplace_back(std::move(picture), cancelled);
    };
    ASSERT_TRUE(editor->confirm());
    // A second confirm while the first crop is still pending is refused.
    EXPECT_FALSE(editor->confirm()) << "one crop at a time";
    // Drains the main run loop so the queued crop finishes and its callback is delivered.
    ASSERT_TRUE(RunLoop::main().runUntilIdle(10));
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_TRUE(calls[0].first);
    EXPECT_FALSE(calls[0].second);
    EXPECT_EQ(calls[0].first->width, 50);
    EXPECT_EQ(calls[0].first->height, 50);
    // The first pixel has no red and full blue, so the crop came from the centre and not from an
    // edge.
    EXPECT_EQ(calls[0].first->rgba[0], 0);
    EXPECT_EQ(calls[0].first->rgba[2], 255);

    editor->cancel();
    // cancel calls back at once, without the run loop, passing no picture and cancelled set to
    // true.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].first, nullptr);
    EXPECT_TRUE(calls[1].second);
}

}  // namespace
}  // namespace platform::media
