#pragma once
// The format-specific halves of decode(); internal to the image library.
#include <memory>

#include "platform/image/Image.h"
#include "platform/image/Orientation.h"

namespace platform::image::detail {

bool looksLikePng(std::string_view bytes);
bool looksLikeJpeg(std::string_view bytes);

// How a decoder treats the picture's size: refuse anything above maxPixels, or
// (fitCap) read files of up to maxPixels and scale them down into the bitmap cap.
struct SizeRule {
    std::size_t maxPixels = kDefaultMaxPixels;
    bool fitCap = false;
};

std::optional<Image> decodePng(std::string_view bytes, SizeRule rule);
std::optional<Image> decodeJpeg(std::string_view bytes, SizeRule rule);

// Width x height within the pixel budget (and non-zero).
inline bool fitsBudget(std::uint64_t width, std::uint64_t height, std::size_t maxPixels) {
    return width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF && width * height <= maxPixels;
}

// Where a decoder puts its rows, in order: straight into the bitmap (turned into
// its orientation as they come), or, when the picture is beyond the bitmap cap
// and the rule fits it, through a resampler into the capped size.
class RowTarget {
public:
    RowTarget(int width, int height, bool fitCap, Orientation orientation = kUpright);
    // The buffer for the next row (width RGBA pixels), then commit it.
    std::uint8_t* nextRow();
    void commitRow();
    Image take();

private:
    int width_, height_, row_ = 0;
    Orientation orientation_;
    Image image_;
    std::vector<std::uint8_t> scratch_;
    std::unique_ptr<RowResampler> resampler_;
};

}  // namespace platform::image::detail
