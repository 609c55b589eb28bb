#pragma once
// Bitmaps and the codecs the client needs: PNG and JPEG in, PNG and JPEG out.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::image {

// 8-bit RGBA, row-major, not premultiplied.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    // True when the pixel buffer matches the dimensions.
    bool isWellFormed() const {
        return width > 0 && height > 0 && rgba.size() == static_cast<std::size_t>(width) * height * 4;
    }
};

inline constexpr std::size_t kDefaultMaxPixels = 25'000'000;

// PNG or JPEG, told apart by their signatures. Pictures with more than
// maxPixels pixels are refused before any pixel memory is allocated.
// Truncated or damaged data gives nullopt.
std::optional<Image> decode(std::string_view bytes, std::size_t maxPixels = kDefaultMaxPixels);

std::optional<std::string> encodePng(const Image& image);
// quality 0.0 - 1.0; alpha is dropped.
std::optional<std::string> encodeJpeg(const Image& image, double quality);

// The picture drawn into a new bitmap of the given size (box filter when
// shrinking, bilinear when growing); a size <= 0 gives an empty image.
Image resize(const Image& image, int width, int height);

}  // namespace platform::image
