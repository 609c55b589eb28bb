// Scaling is separable: each axis gets a list of source taps per target
// index, then rows and columns are filtered in turn. Colour is filtered
// premultiplied so transparent pixels do not bleed their colour into edges.
#include <algorithm>
#include <cmath>

#include "platform/image/Image.h"

namespace platform::image {
namespace {

struct Tap {
    int source;
    float weight;
};

using Taps = std::vector<std::vector<Tap>>;

// Box filter: each target pixel averages the source span it covers.
std::vector<Tap> boxTaps(int target, double scale, int sourceSize) {
    const double begin = target * scale;
    const double end = std::min<double>(begin + scale, sourceSize);
    std::vector<Tap> taps;
    for (int s = static_cast<int>(std::floor(begin)); s < end; ++s) {
        const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
        if (covered > 0) taps.push_back({s, static_cast<float>(covered / scale)});
    }
    return taps;
}

// Bilinear: sample at the target pixel's centre, mapped into the source.
std::vector<Tap> linearTaps(int target, double scale, int sourceSize) {
    const double centre = std::clamp((target + 0.5) * scale - 0.5, 0.0, static_cast<double>(sourceSize - 1));
    const int left = static_cast<int>(std::floor(centre));
    const int right = std::min(left + 1, sourceSize - 1);
    const auto fraction = static_cast<float>(centre - left);
    if (right == left || fraction == 0.0f) return {{left, 1.0f}};
    return {{left, 1.0f - fraction}, {right, fraction}};
}

Taps tapsFor(int sourceSize, int targetSize) {
    const double scale = static_cast<double>(sourceSize) / targetSize;
    Taps taps(static_cast<std::size_t>(targetSize));
    for (int t = 0; t < targetSize; ++t)
        taps[static_cast<std::size_t>(t)] = scale > 1.0 ? boxTaps(t, scale, sourceSize) : linearTaps(t, scale, sourceSize);
    return taps;
}

std::vector<float> premultiplied(const Image& image) {
    std::vector<float> out(image.rgba.size());
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        const float alpha = image.rgba[i + 3] / 255.0f;
        for (std::size_t c = 0; c < 3; ++c) out[i + c] = image.rgba[i + c] * alpha;
        out[i + 3] = image.rgba[i + 3];
    }
    return out;
}

std::uint8_t toByte(float value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

Image resize(const Image& image, int width, int height) {
    if (width <= 0 || height <= 0) return Image{};
    Image out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0)};
    if (!image.isWellFormed()) return out;  // nothing to draw: a transparent bitmap

    const std::vector<float> source = premultiplied(image);
    const Taps across = tapsFor(image.width, width);
    const Taps down = tapsFor(image.height, height);

    // Rows first: source height x target width.
    std::vector<float> rows(static_cast<std::size_t>(image.height) * width * 4, 0.0f);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < width; ++x) {
            float* target = &rows[(static_cast<std::size_t>(y) * width + x) * 4];
            for (const Tap& tap : across[static_cast<std::size_t>(x)]) {
                const float* pixel = &source[(static_cast<std::size_t>(y) * image.width + tap.source) * 4];
                for (int c = 0; c < 4; ++c) target[c] += pixel[c] * tap.weight;
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& tap : down[static_cast<std::size_t>(y)]) {
                const float* pixel = &rows[(static_cast<std::size_t>(tap.source) * width + x) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += pixel[c] * tap.weight;
            }
            std::uint8_t* target = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const float alpha = sum[3];
            target[3] = toByte(alpha);
            for (int c = 0; c < 3; ++c) target[c] = alpha > 0 ? toByte(sum[c] * 255.0f / alpha) : 0;
        }
    }
    return out;
}

}  // namespace platform::image
