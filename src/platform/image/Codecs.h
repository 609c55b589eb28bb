#pragma once
// The format-specific halves of decode(); internal to the image library.
#include "platform/image/Image.h"

namespace platform::image::detail {

bool looksLikePng(std::string_view bytes);
bool looksLikeJpeg(std::string_view bytes);

std::optional<Image> decodePng(std::string_view bytes, std::size_t maxPixels);
std::optional<Image> decodeJpeg(std::string_view bytes, std::size_t maxPixels);

// Width x height within the pixel budget (and non-zero).
inline bool fitsBudget(std::uint64_t width, std::uint64_t height, std::size_t maxPixels) {
    return width > 0 && height > 0 && width <= 0x7FFFFFFF && height <= 0x7FFFFFFF && width * height <= maxPixels;
}

}  // namespace platform::image::detail
