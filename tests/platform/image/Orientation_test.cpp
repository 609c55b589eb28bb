// Pictures are decoded as they appear: the EXIF orientation a camera records
// beside the pixels is applied, in JPEG (APP1) and PNG (eXIf) files alike.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

#include "Fixtures.h"
#include "platform/image/Image.h"
#include "support/CaseName.h"

namespace platform::image {
namespace {

using Rgb = std::array<int, 3>;
const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

// Stored: red top left, green top right, blue bottom left, white bottom right.
Image quadrants(int width, int height) {
    Image image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgb& c = y < height / 2 ? (x < width / 2 ? kRed : kGreen) : (x < width / 2 ? kBlue : kWhite);
            image.rgba.insert(image.rgba.end(), {std::uint8_t(c[0]), std::uint8_t(c[1]), std::uint8_t(c[2]), 255});
        }
    return image;
}

void put16(std::string& out, unsigned value, bool little) {
    const char a = static_cast<char>(value & 0xFF), b = static_cast<char>(value >> 8);
    out += little ? std::string{a, b} : std::string{b, a};
}
void put32(std::string& out, std::uint32_t value, bool little) {
    put16(out, little ? value & 0xFFFF : value >> 16, little);
    put16(out, little ? value >> 16 : value & 0xFFFF, little);
}

// A TIFF block whose first directory holds one entry: the orientation as a SHORT.
std::string exifBlock(unsigned orientation, bool little = true, unsigned type = 3, std::uint32_t directory = 8) {
    std::string tiff = little ? "II" : "MM";
    put16(tiff, 42, little);
    put32(tiff, directory, little);
    put16(tiff, 1, little);
    put16(tiff, 0x0112, little);
    put16(tiff, type, little);
    put32(tiff, 1, little);
    put16(tiff, orientation, little);
    put16(tiff, 0, little);
    put32(tiff, 0, little);
    return tiff;
}

// The JPEG with an APP1 EXIF segment right behind its start marker.
std::string jpegWithExif(const Image& stored, const std::string& tiff) {
    const std::string jpeg = *encodeJpeg(stored, 0.95);
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    std::string segment = "\xFF\xE1";
    put16(segment, static_cast<unsigned>(payload.size() + 2), false);
    return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

// The CRC of a PNG chunk's type and data.
std::uint32_t chunkCrc(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char ch : bytes) {
        crc ^= static_cast<std::uint8_t>(ch);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

enum class ChunkPlace { AfterHeader, AfterPixels };

// The PNG with an eXIf chunk right behind its header chunk, or right before its end chunk.
std::string pngWithExif(const Image& stored, const std::string& tiff, ChunkPlace place = ChunkPlace::AfterHeader) {
    const std::string png = *encodePng(stored);
    constexpr std::size_t kAfterHeader = 8 + 25, kEndChunk = 12;
    const std::string body = "eXIf" + tiff;
    std::string chunk;
    put32(chunk, static_cast<std::uint32_t>(tiff.size()), false);
    chunk += body;
    put32(chunk, chunkCrc(body), false);
    const std::size_t at = place == ChunkPlace::AfterHeader ? kAfterHeader : png.size() - kEndChunk;
    return png.substr(0, at) + chunk + png.substr(at);
}

Rgb colourAt(const Image& image, int x, int y) {
    const auto* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

bool near(const Rgb& a, const Rgb& b) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 40) return false;
    return true;
}

struct OrientationCase {
    std::string name;
    std::string tiff;
    bool sidesSwap;
    // What appears top left, top right, bottom left, bottom right.
    std::array<Rgb, 4> corners;
    friend void PrintTo(const OrientationCase& c, std::ostream* out) { *out << c.name; }
};

class OrientationTable : public ::testing::TestWithParam<OrientationCase> {
protected:
    // The colours at the centres of the four quarters of what was decoded.
    static void expectShown(const std::optional<Image>& shown, int storedWidth, int storedHeight) {
        const auto& c = GetParam();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->width, c.sidesSwap ? storedHeight : storedWidth);
        EXPECT_EQ(shown->height, c.sidesSwap ? storedWidth : storedHeight);
        const int left = shown->width / 4, right = shown->width * 3 / 4;
        const int top = shown->height / 4, bottom = shown->height * 3 / 4;
        const std::array<Rgb, 4> seen{colourAt(*shown, left, top), colourAt(*shown, right, top),
                                      colourAt(*shown, left, bottom), colourAt(*shown, right, bottom)};
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(seen[i], c.corners[i])) << "corner " << i;
    }
};

TEST_P(OrientationTable, AJpegIsDecodedAsItAppears) {
    expectShown(decode(jpegWithExif(quadrants(64, 32), GetParam().tiff)), 64, 32);
}

TEST_P(OrientationTable, APngIsDecodedAsItAppears) {
    expectShown(decode(pngWithExif(quadrants(64, 32), GetParam().tiff)), 64, 32);
    expectShown(decode(pngWithExif(quadrants(64, 32), GetParam().tiff, ChunkPlace::AfterPixels)), 64, 32);
}

TEST_P(OrientationTable, APictureBeyondTheCapIsScaledThenTurned) {
    const auto shown = decodeFittingCap(jpegWithExif(quadrants(8256, 32), GetParam().tiff), kMaxBitmapPixels);
    expectShown(shown, 8192, 31);
}

// A damaged eXIf chunk is ignored, as libpng ignores any damaged ancillary chunk.
TEST(PngOrientation, AChunkWhoseCheckSumFailsLeavesThePictureAsStored) {
    for (const auto place : {ChunkPlace::AfterHeader, ChunkPlace::AfterPixels}) {
        std::string png = pngWithExif(quadrants(64, 32), exifBlock(6), place);
        const auto chunk = png.find("eXIf");
        ASSERT_NE(chunk, std::string::npos);
        png[chunk + 4 + exifBlock(6).size()] ^= 0x01;  // the first byte of its check sum
        const auto shown = decode(png);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->width, 64);
        EXPECT_TRUE(near(colourAt(*shown, 16, 8), kRed));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Exif, OrientationTable,
    ::testing::Values(OrientationCase{"Upright", exifBlock(1), false, {kRed, kGreen, kBlue, kWhite}},
                      OrientationCase{"MirroredLeftRight", exifBlock(2), false, {kGreen, kRed, kWhite, kBlue}},
                      OrientationCase{"HalfTurn", exifBlock(3), false, {kWhite, kBlue, kGreen, kRed}},
                      OrientationCase{"MirroredTopBottom", exifBlock(4), false, {kBlue, kWhite, kRed, kGreen}},
                      OrientationCase{"Transposed", exifBlock(5), true, {kRed, kBlue, kGreen, kWhite}},
                      OrientationCase{"TurnedClockwise", exifBlock(6), true, {kBlue, kRed, kWhite, kGreen}},
                      OrientationCase{"Transversed", exifBlock(7), true, {kWhite, kGreen, kBlue, kRed}},
                      OrientationCase{"TurnedAnticlockwise", exifBlock(8), true, {kGreen, kWhite, kRed, kBlue}},
                      OrientationCase{"BigEndian", exifBlock(6, false), true, {kBlue, kRed, kWhite, kGreen}},
                      // What is not a known orientation leaves the picture as stored.
                      OrientationCase{"Zero", exifBlock(0), false, {kRed, kGreen, kBlue, kWhite}},
                      OrientationCase{"Nine", exifBlock(9), false, {kRed, kGreen, kBlue, kWhite}},
                      OrientationCase{"NotAShort", exifBlock(6, true, 4), false, {kRed, kGreen, kBlue, kWhite}},
                      OrientationCase{"DirectoryOutside", exifBlock(6, true, 3, 4000), false,
                                      {kRed, kGreen, kBlue, kWhite}},
                      OrientationCase{"CutShort", exifBlock(6).substr(0, 20), false, {kRed, kGreen, kBlue, kWhite}}),
    testsupport::CaseName());

}  // namespace
}  // namespace platform::image
