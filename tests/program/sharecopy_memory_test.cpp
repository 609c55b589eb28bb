// Pictures that a page asks to save wait for their turn within the caps on bytes in
// flight, instead of all sitting decoded in memory at once.
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/image/Image.h"
#include "program/ProgramRunner.h"
#include "web/PercentCoding.h"

namespace {

using namespace programtest;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr int kSide = 3000;            // 34 MiB decoded
constexpr std::size_t kPictures = 15;  // 515 MiB decoded in all

// A banded picture with one transparent colour, which is saved as PNG.
std::string transparentPicture() {
    platform::image::Image picture{kSide, kSide, std::vector<std::uint8_t>(static_cast<std::size_t>(kSide) * kSide * 4)};
    for (std::size_t pixel = 0; pixel < picture.rgba.size() / 4; ++pixel) {
        const auto band = (pixel % kSide) / 100 % 4;
        const std::uint8_t colour[4][4] = {{255, 0, 0, 0}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
        std::copy(colour[band], colour[band] + 4, picture.rgba.begin() + static_cast<std::ptrdiff_t>(pixel * 4));
    }
    return platform::image::encodePng(picture).value_or("");
}

std::size_t filesIn(const fs::path& root, const std::string& folderName) {
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; it != end; it.increment(error)) {
        if (it->is_directory() && it->path().filename() == folderName) {
            return static_cast<std::size_t>(std::distance(fs::directory_iterator(it->path(), error), fs::directory_iterator()));
        }
    }
    return 0;
}

// The process's peak resident size (VmHWM), in MiB.
double peakMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
    return 0;
}

TEST_F(ProgramTest, ManyLargePicturesSavedAtOnceStayWithinTheCapsOnBytesInFlight) {
    site_.route("/pic.png", {.contentType = "image/png", .body = transparentPicture()});
    ProgramSession program(args(site_.baseUrl()));
    ASSERT_TRUE(program.started());
    program.send("wait\nstate\n");
    ASSERT_FALSE(program.nextState(60).is_null());
    const double before = peakMiB(program.pid());

    for (std::size_t command = 0; command < 3; ++command) {
        std::string list;
        for (std::size_t i = 0; i < kPictures / 3; ++i)
            list += (i ? "," : "") + site_.url("/pic.png?" + std::to_string(command) + "-" + std::to_string(i));
        program.send("bridge top qlbcallback://sharecopy?copytxt=x&tolpic=" + web::addPercentEscapes(list) + "\n");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (filesIn(dataDir(), "PhotoAlbum") < kPictures && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(filesIn(dataDir(), "PhotoAlbum"), kPictures);
    // Decoded pictures waiting for a save are held to 64 MiB, downloads to 32 MiB; without
    // the caps the peak here is about 250 MiB. A sanitizer's shadow memory adds to the
    // resident size in proportion, so there the bound is not checked.
    if (!kSanitized) {
        EXPECT_LT(peakMiB(program.pid()) - before, 160.0);
    }

    program.send("quit\n");
    EXPECT_EQ(program.finish(60).status, 0);
}

}  // namespace
