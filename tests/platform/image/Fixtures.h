#pragma once
// Pictures made in code for the image suites.
#include <cstdint>
#include <string>

#include "platform/image/Image.h"

namespace platform::image::testing {

// A smooth gradient with varying alpha; JPEG-friendly when opaque.
inline Image gradient(int width, int height, bool opaque = false) {
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / std::max(1, height - 1));
            p[2] = static_cast<std::uint8_t>((x + y) * 127 / std::max(1, width + height - 2));
            p[3] = opaque ? 255 : static_cast<std::uint8_t>(55 + (x * 7 + y * 3) % 200);
        }
    }
    return image;
}

inline Image solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    Image image{width, height, {}};
    for (int i = 0; i < width * height; ++i) image.rgba.insert(image.rgba.end(), {r, g, b, a});
    return image;
}

// Mean absolute difference over all channels of two same-sized images.
inline double meanDifference(const Image& a, const Image& b) {
    double total = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) total += std::abs(int(a.rgba[i]) - int(b.rgba[i]));
    return a.rgba.empty() ? 0 : total / static_cast<double>(a.rgba.size());
}

}  // namespace platform::image::testing
