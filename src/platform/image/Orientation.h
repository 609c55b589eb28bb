#pragma once
// The orientation a camera records beside its pixels (the EXIF tag 0x0112):
// how the stored rows must be turned or mirrored to appear upright. Decoders
// apply it, so every bitmap the client holds is the picture as it appears.
#include <cstdint>
#include <string_view>

#include "platform/image/Image.h"

namespace platform::image {

// 1 upright; 2 mirrored left-right; 3 turned half a turn; 4 mirrored top-bottom;
// 5 mirrored along the main diagonal; 6 stored a quarter turn anticlockwise (shown
// turned clockwise); 7 mirrored along the other diagonal; 8 stored a quarter turn
// clockwise.
using Orientation = int;
inline constexpr Orientation kUpright = 1;

// The orientation in an EXIF block that starts with its TIFF header ("II" or
// "MM"); upright when the block is damaged, holds no orientation or an unknown one.
Orientation exifOrientation(std::string_view tiff);

// Whether the orientation swaps width and height.
inline bool swapsSides(Orientation orientation) { return orientation >= 5 && orientation <= 8; }

// Places source row `y` (width RGBA pixels of a width x height picture) into
// `target`, which has the oriented size.
void placeRow(Image& target, const std::uint8_t* row, int y, int width, int height, Orientation orientation);

// The picture as it appears.
Image applyOrientation(Image stored, Orientation orientation);

}  // namespace platform::image
