/*
 * Tests resize: it gives exactly the requested size, or an empty image when a side is zero or
 * negative; it returns an exact copy at the same size; it keeps a uniform colour uniform; it
 * averages when shrinking, weighting colour by alpha; it interpolates when growing; and it draws a
 * transparent bitmap from an empty source.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "platform/image/Image.h"

namespace platform::image {
namespace {

using testing::gradient;
using testing::solid;

TEST(ResizeTest, GivesTheRequestedSize) {
    const Image source = gradient(40, 30);
    const struct {
        int width, height;
        bool empty;
    } cases[] = {{20, 15, false}, {80, 60, false}, {1, 1, false},  {7, 90, false},
                 {0, 10, true},   {10, 0, true},   {-5, 5, true},  {40, 30, false}};
    for (const auto& c : cases) {
        const Image out = resize(source, c.width, c.height);
        if (c.empty) {
            EXPECT_TRUE(out.empty()) << c.width << "x" << c.height;
            EXPECT_TRUE(out.rgba.empty());
        } else {
            EXPECT_TRUE(out.isWellFormed()) << c.width << "x" << c.height;
            EXPECT_EQ(out.width, c.width);
            EXPECT_EQ(out.height, c.height);
        }
    }
    // At the source's own size no filtering may change a byte.
    EXPECT_EQ(resize(source, 40, 30).rgba, source.rgba) << "same size must be an exact copy";
}

TEST(ResizeTest, UniformColourStaysUniform) {
    const Image source = solid(13, 7, 10, 200, 30, 180);
    for (const auto& [w, h] : {std::pair{5, 3}, {29, 17}, {1, 1}}) {
        const Image out = resize(source, w, h);
        for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
            ASSERT_EQ(out.rgba[i], 10);
            ASSERT_EQ(out.rgba[i + 1], 200);
            ASSERT_EQ(out.rgba[i + 2], 30);
            ASSERT_EQ(out.rgba[i + 3], 180);
        }
    }
}

TEST(ResizeTest, ShrinkingAveragesAndTransparencyDoesNotBleed) {
    // Opaque white and black average to grey.
    Image checker{2, 1, {255, 255, 255, 255, 0, 0, 0, 255}};
    // 255 and 0 average to 127.5, which rounds up to 128, with alpha staying 255.
    EXPECT_EQ(resize(checker, 1, 1).rgba, (std::vector<std::uint8_t>{128, 128, 128, 255}));

    // A fully transparent red pixel must not tint its opaque blue neighbour.
    Image edge{2, 1, {255, 0, 0, 0, 0, 0, 255, 255}};
    // Colour is weighted by alpha, so the clear red adds nothing and the result is pure blue,
    // while alpha averages 0 and 255 to 128.
    EXPECT_EQ(resize(edge, 1, 1).rgba, (std::vector<std::uint8_t>{0, 0, 255, 128}));
}

TEST(ResizeTest, GrowingInterpolatesBetweenNeighbours) {
    const Image ramp{2, 1, {0, 0, 0, 255, 200, 200, 200, 255}};
    const Image out = resize(ramp, 4, 1);
    // Ends keep their colour; the middle pixels lie strictly between, in order.
    EXPECT_EQ(out.rgba[0], 0);
    // Byte 12 is the red channel of the fourth and last pixel.
    EXPECT_EQ(out.rgba[12], 200);
    EXPECT_GT(out.rgba[4], 0);
    EXPECT_LT(out.rgba[4], out.rgba[8]);
    EXPECT_LT(out.rgba[8], 200);
}

TEST(ResizeTest, NothingToDrawGivesATransparentBitmap) {
    const Image out = resize(Image{}, 3, 2);
    EXPECT_EQ(out.width, 3);
    // Three by two pixels at four bytes each make 24 zero bytes.
    EXPECT_EQ(out.rgba, std::vector<std::uint8_t>(24, 0));
}

}  // namespace
}  // namespace platform::image
