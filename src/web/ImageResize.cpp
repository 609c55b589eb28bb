/*
 * Checks the requested size before resizing: below 1, or not a number, gives an empty picture, and
 * both sides are rounded down.
 */
#include "web/ImageResize.h"

#include <cmath>

platform::image::Image resizeImageToSize(const platform::image::Image& picture, double width, double height) {
    if (!(width >= 1) || !(height >= 1)) return {};
    const double w = std::floor(width), h = std::floor(height);
    // Capping at 1e9 keeps the integer conversion in range: 1e12 is checked as 1e9.
    if (!platform::image::withinBitmapCap(static_cast<std::uint64_t>(std::min(w, 1e9)), static_cast<std::uint64_t>(std::min(h, 1e9))))
        return {};
    return platform::image::resize(picture, static_cast<int>(w), static_cast<int>(h));
}
