/*
 * Tests the bitmap cap, which limits both the longest side and the total pixel count:
 * fitWithinBitmapCap shrinks a size to fit, keeping its proportions, and withinBitmapCap tests
 * one. decodeFittingCap applies the same fit while reading a file, within a limit on the source's
 * pixels, and resizeRegion draws one clipped part of a picture at a new size.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "platform/image/Image.h"

namespace platform::image {
namespace {

using testing::gradient;
using testing::solid;

TEST(BitmapCapTest, FitKeepsSizesWithinAndShrinksOthersProportionally) {
    const struct {
        const char* name;
        double width, height;
        int expectedWidth, expectedHeight;
    } cases[] = {
        {"within", 640, 480, 640, 480},
        {"at the side limit", 8192, 4882, 8192, 4882},
        {"side too long", 16384, 100, 8192, 50},
        {"product too large", 6400, 6400, 6324, 6324},
        {"very thin", 100000, 1, 8192, 1},
    };
    for (const auto& c : cases) {
        const auto [w, h] = fitWithinBitmapCap(c.width, c.height);
        EXPECT_EQ(w, c.expectedWidth) << c.name;
        EXPECT_EQ(h, c.expectedHeight) << c.name;
        EXPECT_TRUE(withinBitmapCap(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h))) << c.name;
    }
    // A zero side is never within the cap.
    EXPECT_FALSE(withinBitmapCap(0, 10));
    EXPECT_FALSE(withinBitmapCap(8193, 1));
    EXPECT_FALSE(withinBitmapCap(7000, 7000));
}

TEST(FittingDecodeTest, PicturesBeyondTheCapAreScaledDownWhileRead) {
    // A uniform picture stays uniform when scaled, whatever the filter.
    const Image wide = solid(10000, 20, 30, 160, 90, 255);
    for (const auto& [name, bytes] : {std::pair{"png", *encodePng(wide)}, std::pair{"jpeg", *encodeJpeg(wide, 0.9)}}) {
        SCOPED_TRACE(name);
        const auto fitted = decodeFittingCap(bytes, 400'000'000);
        ASSERT_TRUE(fitted);
        EXPECT_EQ(fitted->width, 8192);
        // The height shrinks in step with the width: 20 × 8192 / 10000 is 16.4, giving 16.
        EXPECT_EQ(fitted->height, 16);
        // The green channel of pixel (4000, 8), near the middle, keeps its 160.
        EXPECT_NEAR(fitted->rgba[(8 * 8192 + 4000) * 4 + 1], 160, 3);
        // 10000 × 20 is 200,000 source pixels, more than the 100,000 allowed.
        EXPECT_FALSE(decodeFittingCap(bytes, 100'000)) << "files beyond the source limit are refused";
    }
    // Within the cap the picture is read as it is.
    const Image small = gradient(33, 17);
    const auto same = decodeFittingCap(*encodePng(small), 400'000'000);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->rgba, small.rgba);
}

TEST(ResizeRegionTest, DrawsOnlyTheRegionAndMatchesAWholeResize) {
    Image halves = solid(4, 2, 255, 0, 0, 255);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x) halves.rgba[(y * 4 + x) * 4 + 0] = 0, halves.rgba[(y * 4 + x) * 4 + 2] = 255;
    // The region is the right, blue half, so every output pixel must be blue.
    const Image right = resizeRegion(halves, {2, 0, 2, 2}, 3, 3);
    for (std::size_t i = 0; i < right.rgba.size(); i += 4) {
        EXPECT_EQ(right.rgba[i], 0);
        EXPECT_EQ(right.rgba[i + 2], 255);
    }
    const Image source = gradient(57, 31);
    EXPECT_EQ(resizeRegion(source, {0, 0, 57, 31}, 20, 45).rgba, resize(source, 20, 45).rgba);
    // A region reaching outside the picture is clipped to it.
    EXPECT_EQ(resizeRegion(source, {-10, -10, 100, 100}, 20, 45).rgba, resize(source, 20, 45).rgba);
}

}  // namespace
}  // namespace platform::image
