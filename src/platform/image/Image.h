#pragma once
// Bitmaps and the codecs the client needs: PNG and JPEG in, PNG and JPEG out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// The largest bitmap the client makes from a user's picture or a page's sizes.
inline constexpr int kMaxBitmapSide = 8192;
inline constexpr std::size_t kMaxBitmapPixels = 40'000'000;

// Both sides positive, neither above kMaxBitmapSide, the product within kMaxBitmapPixels.
bool withinBitmapCap(std::uint64_t width, std::uint64_t height);
// The size itself when within the cap, else the largest size within it with the
// same proportions (at least 1 x 1). Sides must be positive.
std::pair<int, int> fitWithinBitmapCap(double width, double height);

// How fitWithinBitmapCap brings a size within the cap: every side times one
// factor (1 when the size fits), rounded down, at least 1. Other sizes scaled by
// the same fit keep their proportions to the fitted one.
struct BitmapFit {
    double factor = 1;
    int side(double value) const;
};
BitmapFit bitmapCapFit(double width, double height);

// PNG or JPEG, told apart by their signatures. Pictures with more than
// maxPixels pixels are refused before any pixel memory is allocated.
// Truncated or damaged data gives nullopt.
std::optional<Image> decode(std::string_view bytes, std::size_t maxPixels = kDefaultMaxPixels);
// Like decode, but a picture beyond the bitmap cap is scaled down to fit while it
// is read, so no bitmap beyond the cap is ever made. Files of more than
// maxSourcePixels pixels are refused (reading them would take too long).
std::optional<Image> decodeFittingCap(std::string_view bytes, std::size_t maxSourcePixels);

// Width and height as the PNG or JPEG header states them, without decoding.
std::optional<std::pair<int, int>> pictureSize(std::string_view bytes);

std::optional<std::string> encodePng(const Image& image);
// quality 0.0 - 1.0; alpha is dropped.
std::optional<std::string> encodeJpeg(const Image& image, double quality);

// The picture drawn into a new bitmap of the given size (box filter when
// shrinking, bilinear when growing); a size <= 0 gives an empty image.
Image resize(const Image& image, int width, int height);

struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};
// The part `region` of the picture (clipped to it) drawn into a new bitmap of the given size.
Image resizeRegion(const Image& image, Region region, int width, int height);

// Resamples a picture fed one source row at a time, keeping only the target
// bitmap and the few target rows still being summed.
class RowResampler {
public:
    RowResampler(int sourceWidth, int sourceHeight, int width, int height);
    ~RowResampler();
    RowResampler(const RowResampler&) = delete;
    RowResampler& operator=(const RowResampler&) = delete;

    // The next source row: sourceWidth RGBA pixels.
    void addRow(const std::uint8_t* rgba);
    // The target, once every source row was added.
    Image take();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform::image
