// Scaling is separable: each axis gets a list of source taps per target
// index. Source rows arrive one at a time: each is filtered across, then added
// into the target rows it contributes to; a target row is finished as soon as
// its last source row has arrived. Colour is filtered premultiplied so
// transparent pixels do not bleed their colour into edges.
#include <algorithm>
#include <cmath>
#include <map>

#include "platform/image/Image.h"

namespace platform::image {
namespace {

// One source pixel index and its weight in a target pixel.
struct Tap {
    int source;
    float weight;
};

using Taps = std::vector<std::vector<Tap>>;

// Box filter: each target pixel averages the source span it covers.
std::vector<Tap> boxTaps(int target, double scale, int sourceSize) {
    // Target t covers source [t x scale, (t + 1) x scale). Example: 10 source pixels to 4 gives
    // scale 2.5; target 1 covers [2.5, 5), giving weights 0.2, 0.4, 0.4 for pixels 2, 3, 4, which
    // sum to 1.
    const double begin = target * scale;
    // Clipped so a rounding error never reaches past the last source pixel.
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
    // Example: enlarging 2 to 4 gives scale 0.5; target 1 maps to 0.25, giving pixel 0 weight 0.75
    // and pixel 1 weight 0.25. Target 0 maps to -0.25, which is clamped to 0.
    const double centre = std::clamp((target + 0.5) * scale - 0.5, 0.0, static_cast<double>(sourceSize - 1));
    const int left = static_cast<int>(std::floor(centre));
    const int right = std::min(left + 1, sourceSize - 1);
    const auto fraction = static_cast<float>(centre - left);
    // One tap on the last column or on an exact hit.
    if (right == left || fraction == 0.0f) return {{left, 1.0f}};
    return {{left, 1.0f - fraction}, {right, fraction}};
}

Taps tapsFor(int sourceSize, int targetSize) {
    // Scale above 1 means shrinking and uses box averaging; otherwise bilinear. The caller
    // guarantees targetSize > 0.
    const double scale = static_cast<double>(sourceSize) / targetSize;
    Taps taps(static_cast<std::size_t>(targetSize));
    for (int t = 0; t < targetSize; ++t)
        taps[static_cast<std::size_t>(t)] = scale > 1.0 ? boxTaps(t, scale, sourceSize) : linearTaps(t, scale, sourceSize);
    return taps;
}

// Rounds to nearest and clamps, since weighted sums can land slightly outside 0..255.
std::uint8_t toByte(float value) { return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

// Holds the per-axis taps, the reverse map from each source row to its target rows, and the
// running sums of target rows still waiting for source rows.
struct RowResampler::State {
    int sourceWidth, sourceHeight;
    Taps across;
    // For each source row, the target rows it adds to and with what weight.
    std::vector<std::vector<std::pair<int, float>>> into;
    // For each target row, its last source row.
    std::vector<int> lastSource;
    // One source row premultiplied, and that row resampled across to the target width.
    std::vector<float> premultiplied, filtered;
    // Partial sums keyed by target row; only rows whose span includes the current source row are
    // here.
    std::map<int, std::vector<float>> open;
    int nextSource = 0;
    Image out;
};

RowResampler::RowResampler(int sourceWidth, int sourceHeight, int width, int height) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.sourceWidth = sourceWidth;
    s.sourceHeight = sourceHeight;
    // Any empty size gives a transparent black output (when the target size is positive), and a
    // source height of 0 makes addRow ignore every row.
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) {
        if (width > 0 && height > 0) s.out = Image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0)};
        s.sourceHeight = 0;
        return;
    }
    s.out = Image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 0)};
    s.across = tapsFor(sourceWidth, width);
    const Taps down = tapsFor(sourceHeight, height);
    s.into.resize(static_cast<std::size_t>(sourceHeight));
    s.lastSource.resize(static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        for (const Tap& tap : down[static_cast<std::size_t>(y)]) {
            s.into[static_cast<std::size_t>(tap.source)].push_back({y, tap.weight});
            // A target row is written when the highest source row among its taps arrives.
            s.lastSource[static_cast<std::size_t>(y)] = std::max(s.lastSource[static_cast<std::size_t>(y)], tap.source);
        }
    }
    s.premultiplied.resize(static_cast<std::size_t>(sourceWidth) * 4);
    s.filtered.resize(static_cast<std::size_t>(width) * 4);
}

RowResampler::~RowResampler() = default;

void RowResampler::addRow(const std::uint8_t* rgba) {
    State& s = *state_;
    if (s.nextSource >= s.sourceHeight) return;
    const int source = s.nextSource++;
    // Colour is scaled by alpha / 255; alpha itself stays in 0..255.
    for (std::size_t i = 0; i < s.premultiplied.size(); i += 4) {
        const float alpha = rgba[i + 3] / 255.0f;
        for (std::size_t c = 0; c < 3; ++c) s.premultiplied[i + c] = rgba[i + c] * alpha;
        s.premultiplied[i + 3] = rgba[i + 3];
    }
    const int width = s.out.width;
    // Cleared each row because the taps add into it.
    std::fill(s.filtered.begin(), s.filtered.end(), 0.0f);
    for (int x = 0; x < width; ++x) {
        float* target = &s.filtered[static_cast<std::size_t>(x) * 4];
        for (const Tap& tap : s.across[static_cast<std::size_t>(x)]) {
            const float* pixel = &s.premultiplied[static_cast<std::size_t>(tap.source) * 4];
            for (int c = 0; c < 4; ++c) target[c] += pixel[c] * tap.weight;
        }
    }
    for (const auto& [row, weight] : s.into[static_cast<std::size_t>(source)]) {
        auto& sum = s.open[row];
        // The first contribution to a target row allocates its sum.
        if (sum.empty()) sum.assign(s.filtered.size(), 0.0f);
        for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += s.filtered[i] * weight;
        // Rows still waiting for later source rows keep accumulating.
        if (s.lastSource[static_cast<std::size_t>(row)] != source) continue;
        std::uint8_t* target = &s.out.rgba[static_cast<std::size_t>(row) * width * 4];
        for (std::size_t i = 0; i < sum.size(); i += 4) {
            const float alpha = sum[i + 3];
            target[i + 3] = toByte(alpha);
            // Un-premultiplies. Example: half opaque red (255, 0, 0, 255) and half transparent
            // black sums to colour 127.5 with alpha 127.5, which writes red 255 with alpha 128
            // instead of a darkened red.
            for (std::size_t c = 0; c < 3; ++c) target[i + c] = alpha > 0 ? toByte(sum[i + c] * 255.0f / alpha) : 0;
        }
        // Erasing the row frees its sum.
        s.open.erase(row);
    }
}

// Moves the picture out; the resampler holds an empty image afterwards.
Image RowResampler::take() { return std::move(state_->out); }

Image resizeRegion(const Image& image, Region region, int width, int height) {
    if (width <= 0 || height <= 0) return Image{};
    if (!image.isWellFormed()) return Image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0)};
    // The region is clamped into the picture, and a negative width or height counts as 0. An empty
    // region makes a source size of 0, giving a transparent picture of the requested size.
    const int x0 = std::clamp(region.x, 0, image.width);
    const int y0 = std::clamp(region.y, 0, image.height);
    const int x1 = std::clamp(region.x + std::max(region.width, 0), x0, image.width);
    const int y1 = std::clamp(region.y + std::max(region.height, 0), y0, image.height);
    RowResampler resampler(x1 - x0, y1 - y0, width, height);
    // Each row pointer starts at column x0 of row y.
    for (int y = y0; y < y1; ++y) resampler.addRow(&image.rgba[(static_cast<std::size_t>(y) * image.width + x0) * 4]);
    return resampler.take();
}

Image resize(const Image& image, int width, int height) {
    return resizeRegion(image, Region{0, 0, image.width, image.height}, width, height);
}

bool withinBitmapCap(std::uint64_t width, std::uint64_t height) {
    // The 64-bit product cannot overflow for any int sides.
    return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           width * height <= kMaxBitmapPixels;
}

// A value below 1, or NaN, gives 1; otherwise the side is floor(value x factor), at least 1.
int BitmapFit::side(double value) const {
    if (!(value >= 1)) return 1;
    return static_cast<int>(std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(value * factor))));
}

BitmapFit bitmapCapFit(double width, double height) {
    if (!(width >= 1)) width = 1;
    if (!(height >= 1)) height = 1;
    BitmapFit fit;
    // The smallest of the side and area limits, never above 1, so nothing is enlarged.
    fit.factor = std::min({1.0, kMaxBitmapSide / width, kMaxBitmapSide / height,
                           std::sqrt(static_cast<double>(kMaxBitmapPixels) / (width * height))});
    // Rounding may leave the product a hair above the cap.
    while (!withinBitmapCap(static_cast<std::uint64_t>(fit.side(width)), static_cast<std::uint64_t>(fit.side(height))))
        fit.factor *= 0.999;
    // The loop above shrinks the factor 0.1% per round until both floored sides fit.
    return fit;
}

std::pair<int, int> fitWithinBitmapCap(double width, double height) {
    const auto fit = bitmapCapFit(width, height);
    return {fit.side(width), fit.side(height)};
}

}  // namespace platform::image
