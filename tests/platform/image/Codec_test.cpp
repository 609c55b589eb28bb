/*
 * Exercises the PNG and JPEG codecs through encodePng, encodeJpeg, decode and pictureSize:
 * lossless and lossy round trips, other stored layouts turned into RGBA8, truncated, random and
 * damaged input, a pixel budget checked from the header, and malformed images refused. writePng
 * and writeJpeg build files in layouts the encoders never emit, using libpng's simplified
 * interface and libjpeg directly. crc32 and putBigEndian patch real headers in place so a size can
 * be forged while the file stays otherwise valid.
 */
#include <cstdio>
#include <random>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include "Fixtures.h"
#include "platform/image/Image.h"

namespace platform::image {
namespace {

using testing::gradient;
using testing::meanDifference;

TEST(PngTest, RoundTripIsLossless) {
    // A single pixel and a width that is not a power of two sit beside a square.
    for (const auto& [w, h] : {std::pair{1, 1}, {37, 5}, {64, 64}}) {
        const Image original = gradient(w, h);
        const auto bytes = encodePng(original);
        ASSERT_TRUE(bytes);
        const auto decoded = decode(*bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, w);
        EXPECT_EQ(decoded->height, h);
        EXPECT_EQ(decoded->rgba, original.rgba);
    }
}

// PNGs in other layouts, written with libpng's simplified interface.
std::string writePng(int width, int height, png_uint_32 format, const void* pixels, const void* colormap = nullptr,
                     int colormapEntries = 0) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    image.colormap_entries = static_cast<png_uint_32>(colormapEntries);
    png_alloc_size_t size = 0;
    // The first call only sizes the buffer; the second writes into it, and a failed write returns
    // an empty string, which the cases check before decoding.
    png_image_write_get_memory_size(image, size, 0, pixels, 0, colormap);
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, 0, colormap)) return {};
    // The real output can be shorter than the estimate, so the string is trimmed to the written
    // size.
    out.resize(size);
    return out;
}

TEST(PngTest, EveryLayoutBecomesRgba8) {
    const std::uint8_t gray[] = {0, 128, 255};
    const std::uint16_t gray16[] = {0, 32768, 65535};
    // Each pixel is a gray value then an alpha, so 20,128 becomes 20,20,20,128.
    const std::uint8_t grayAlpha[] = {10, 0, 20, 128, 30, 255};
    const std::uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // Index 0 is fully transparent black and index 1 is opaque 200,100,50, so indices 1,0,1 give
    // the expected opaque, clear, opaque row.
    const std::uint8_t palette[] = {0, 0, 0, 0, 200, 100, 50, 255};  // RGBA entries
    const std::uint8_t indices[] = {1, 0, 1};
    const struct {
        const char* name;
        std::string png;
        std::vector<std::uint8_t> expected;
    } cases[] = {
        {"gray", writePng(3, 1, PNG_FORMAT_GRAY, gray), {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}},
        {"gray16", writePng(3, 1, PNG_FORMAT_LINEAR_Y, gray16), {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
        {"gray+alpha", writePng(3, 1, PNG_FORMAT_GA, grayAlpha), {10, 10, 10, 0, 20, 20, 20, 128, 30, 30, 30, 255}},
        {"rgb", writePng(3, 1, PNG_FORMAT_RGB, rgb), {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255}},
        {"palette", writePng(3, 1, PNG_FORMAT_RGBA_COLORMAP, indices, palette, 2),
         {200, 100, 50, 255, 0, 0, 0, 0, 200, 100, 50, 255}},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.png.empty()) << c.name;
        const auto decoded = decode(c.png);
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(decoded->width, 3) << c.name;
        if (std::string(c.name) == "gray16") {
            // Linear 16-bit is gamma-encoded on the way out; only the ends are exact.
            EXPECT_EQ(decoded->rgba[0], 0);
            EXPECT_EQ(decoded->rgba[8], 255);
            // Byte 7 is the second pixel's alpha: an opaque gray layout must decode with full
            // alpha.
            EXPECT_EQ(decoded->rgba[7], 255);
        } else {
            EXPECT_EQ(decoded->rgba, c.expected) << c.name;
        }
    }
}

TEST(JpegTest, RoundTripKeepsSizeAndApproximatePixels) {
    const Image original = gradient(64, 48, /*opaque=*/true);
    const auto good = encodeJpeg(original, 0.9);
    const auto poor = encodeJpeg(original, 0.1);
    ASSERT_TRUE(good && poor);
    // Lower quality must cost fewer bytes.
    EXPECT_LT(poor->size(), good->size());
    const auto decoded = decode(*good);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 64);
    EXPECT_EQ(decoded->height, 48);
    // A mean error under 3 per channel is close enough for quality 0.9 on a smooth gradient.
    EXPECT_LT(meanDifference(*decoded, original), 3.0);

    // Out-of-range qualities are clamped, not refused; alpha is dropped.
    for (const double quality : {-1.0, 0.0, 2.0}) EXPECT_TRUE(encodeJpeg(original, quality)) << quality;
    // gradient(8, 8) has varying alpha; every fourth byte from index 3 is an alpha, and each must
    // come back 255.
    const auto fromTranslucent = decode(*encodeJpeg(gradient(8, 8), 0.8));
    ASSERT_TRUE(fromTranslucent);
    for (std::size_t i = 3; i < fromTranslucent->rgba.size(); i += 4) EXPECT_EQ(fromTranslucent->rgba[i], 255);
}

// A JPEG in another colour space, written with libjpeg directly.
std::string writeJpeg(int width, int height, J_COLOR_SPACE space, int components, const std::uint8_t* pixels) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    // Quality 100 keeps decoded values close to the written ones, so the checks below can be
    // tight.
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < height; ++y) {
        // Rows are width times components bytes apart; libjpeg takes non-const rows, hence the
        // cast.
        JSAMPROW row[1] = {const_cast<std::uint8_t*>(pixels + y * width * components)};
        jpeg_write_scanlines(&cinfo, row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocated the buffer, so it is copied out and then released with free.
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

TEST(JpegTest, GrayscaleAndInkFilesBecomeRgba) {
    const std::vector<std::uint8_t> gray(8 * 8, 100);
    const auto fromGray = decode(writeJpeg(8, 8, JCS_GRAYSCALE, 1, gray.data()));
    ASSERT_TRUE(fromGray);
    // A gray of 100 comes back within 2, the same in red and green, and opaque.
    EXPECT_NEAR(fromGray->rgba[0], 100, 2);
    EXPECT_EQ(fromGray->rgba[0], fromGray->rgba[1]);
    EXPECT_EQ(fromGray->rgba[3], 255);

    // Inverted ink values as desktop tools store them: full cyan ink off, others on -> red.
    std::vector<std::uint8_t> ink;
    for (int i = 0; i < 64; ++i) ink.insert(ink.end(), {255, 0, 0, 255});
    const auto fromInk = decode(writeJpeg(8, 8, JCS_CMYK, 4, ink.data()));
    ASSERT_TRUE(fromInk);
    EXPECT_GT(fromInk->rgba[0], 240);
    EXPECT_LT(fromInk->rgba[1], 15);
    EXPECT_LT(fromInk->rgba[2], 15);
}

TEST(DecodeTest, TruncatedFilesGiveNothing) {
    const Image picture = gradient(40, 30, true);
    const std::string files[] = {*encodePng(picture), *encodeJpeg(picture, 0.8)};
    for (const std::string& file : files) {
        // The step grows by an eighth of the length: 0 to 8 one byte at a time, then 10, 12, 14,
        // 16, 19, so long files are cut at many places without decoding every prefix.
        for (std::size_t length = 0; length < file.size(); length += 1 + length / 8)
            EXPECT_FALSE(decode(std::string_view(file).substr(0, length))) << "length " << length;
    }
}

TEST(DecodeTest, RandomAndDamagedBytesNeverCrash) {
    // A fixed seed makes every run feed the same bytes.
    std::mt19937 random(1234);
    const std::string png = *encodePng(gradient(16, 16));
    const std::string jpeg = *encodeJpeg(gradient(16, 16, true), 0.7);
    for (int round = 0; round < 300; ++round) {
        std::string noise(1 + random() % 600, '\0');
        for (char& c : noise) c = static_cast<char>(random());
        EXPECT_FALSE(decode(noise));
        // Noise behind a real PNG signature, and behind JPEG start bytes, gets past format
        // detection into each decoder.
        EXPECT_FALSE(decode(png.substr(0, 8) + noise));
        EXPECT_FALSE(decode("\xFF\xD8\xFF" + noise));
        // Flipped bytes inside real files may still decode; they must only not crash.
        for (std::string file : {png, jpeg}) {
            // The first 8 bytes are spared so the file is still recognised, and XOR with 1 to 255
            // always changes the chosen byte; file is a copy, so the originals stay intact for the
            // next round.
            for (int flips = 0; flips < 4; ++flips) file[8 + random() % (file.size() - 8)] ^= static_cast<char>(1 + random() % 255);
            decode(file);
        }
    }
    EXPECT_FALSE(decode(""));
    EXPECT_FALSE(decode("GIF89a......"));
}

std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (const char ch : bytes) {
        crc ^= static_cast<std::uint8_t>(ch);
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied only on a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void putBigEndian(std::string& bytes, std::size_t at, std::uint32_t value, int width) {
    // Most significant byte first: 65000 with width 2 becomes 0xFD then 0xE8.
    for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (width - 1 - i)));
}

TEST(DecodeTest, OversizedHeadersAreRefusedBeforeAllocating) {
    // A 60000 x 60000 RGBA picture would need 14 GB; the header alone must be enough to refuse it.
    std::string png = *encodePng(gradient(4, 4));
    // After the 8-byte signature, the IHDR length and type take 8 bytes, so width sits at 16 and
    // height at 20, with the chunk's check sum at 29.
    putBigEndian(png, 16, 60000, 4);
    putBigEndian(png, 20, 60000, 4);
    // Without a new check sum the chunk would fail for its CRC, and the size check would never be
    // reached.
    putBigEndian(png, 29, crc32(png.substr(12, 17)), 4);  // IHDR chunk type + data
    EXPECT_FALSE(decode(png));

    std::string jpeg = *encodeJpeg(gradient(16, 16, true), 0.8);
    // After the frame marker come a 2-byte length and a 1-byte precision, so height is at +5 and
    // width at +7.
    const std::size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    putBigEndian(jpeg, frame + 5, 65000, 2);
    putBigEndian(jpeg, frame + 7, 65000, 2);
    EXPECT_FALSE(decode(jpeg));

    // The budget is inclusive and applies to both formats.
    const Image picture = gradient(100, 100, true);
    for (const std::string& file : {*encodePng(picture), *encodeJpeg(picture, 0.8)}) {
        // 100 by 100 is exactly 10,000 pixels: one under the budget is refused, the exact budget
        // is accepted.
        EXPECT_FALSE(decode(file, 9'999));
        EXPECT_TRUE(decode(file, 10'000));
    }
}

TEST(EncodeTest, MalformedImagesAreRefused) {
    // No pixels, 15 bytes where 2 by 2 needs 16, a zero width and negative sides.
    const Image cases[] = {Image{}, Image{2, 2, std::vector<std::uint8_t>(15)}, Image{0, 3, {}}, Image{-1, -1, {}}};
    for (const Image& image : cases) {
        EXPECT_FALSE(encodePng(image));
        EXPECT_FALSE(encodeJpeg(image, 0.5));
    }
}

}  // namespace
}  // namespace platform::image

namespace platform::image {
namespace {

TEST(PictureSizeTest, HeadersGiveTheSizeAndOtherBytesNone) {
    const auto png = *encodePng(gradient(37, 5));
    const auto jpeg = *encodeJpeg(gradient(21, 44, true), 0.8);
    EXPECT_EQ(pictureSize(png), (std::pair{37, 5}));
    EXPECT_EQ(pictureSize(jpeg), (std::pair{21, 44}));
    // Twenty PNG bytes stop before the height at 20, and four JPEG bytes hold no frame header.
    for (const std::string& bad : {std::string("GIF89a"), png.substr(0, 20), jpeg.substr(0, 4), std::string()})
        EXPECT_EQ(pictureSize(bad), std::nullopt);
}

}  // namespace
}  // namespace platform::image
