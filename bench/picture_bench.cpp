// The picture upload's two heavy steps on a 12-megapixel (4000 x 3000) picture:
// JPEG encoding at quality 0.5 (libjpeg-turbo) and resizeImageToSize to
// 640 x 480, against a plain copy of the same pixels as the baseline.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/image/Image.h"
#include "web/ImageResize.h"

namespace {

// A photo-like picture: smooth gradients with some fine detail.
const platform::image::Image& twelveMegapixels() {
    // Built once on first call and shared by every benchmark here.
    static const platform::image::Image picture = [] {
        // Four bytes per pixel: 4000 * 3000 * 4 = 48,000,000 bytes.
        platform::image::Image image{4000, 3000, std::vector<std::uint8_t>(4000u * 3000u * 4u)};
        std::uint32_t noise = 12345;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                // A fixed-seed linear congruential step, so the noise and the picture are the same
                // on every run.
                noise = noise * 1664525u + 1013904223u;
                auto* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
                // Red ramps from 0 to 254 across the width, plus 0 to 15 of noise; the cast wraps,
                // e.g. x = 3999 gives 254 + 15 = 269, stored as 13.
                p[0] = static_cast<std::uint8_t>(x * 255 / image.width + (noise >> 28));
                // Green ramps down the height, plus 0 to 7 of noise from three middle bits.
                p[1] = static_cast<std::uint8_t>(y * 255 / image.height + ((noise >> 24) & 7));
                // Blue is a fine 0 to 63 pattern from x XOR y, the detail the encoder must keep.
                p[2] = static_cast<std::uint8_t>((x ^ y) & 0x3F);
                p[3] = 255;
            }
        return image;
    }();
    return picture;
}

void BM_CopyPixels12Mpx(benchmark::State& state) {
    const auto& picture = twelveMegapixels();
    // Allocated outside the loop, so only the memcpy is timed.
    std::vector<std::uint8_t> copy(picture.rgba.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), picture.rgba.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        // Keeps the copy's writes from being dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * picture.rgba.size()));
}

void BM_EncodeJpeg12MpxQuality05(benchmark::State& state) {
    const auto& picture = twelveMegapixels();
    std::size_t size = 0;
    for (auto _ : state) {
        // A failed encoding gives no value and records size 0.
        const auto jpeg = platform::image::encodeJpeg(picture, 0.5);
        size = jpeg ? jpeg->size() : 0;
        benchmark::DoNotOptimize(size);
    }
    // The size from the last iteration.
    state.counters["jpegBytes"] = static_cast<double>(size);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * picture.rgba.size()));
}

void BM_ResizeImageToSize12MpxTo640x480(benchmark::State& state) {
    const auto& picture = twelveMegapixels();
    for (auto _ : state) {
        auto small = resizeImageToSize(picture, 640, 480);
        benchmark::DoNotOptimize(small.rgba.data());
    }
    // Counts source bytes, so the rate compares directly with the plain copy.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * picture.rgba.size()));
}

// How resizing cost grows with the source: 3, 6 and 12 megapixels to 640 x 480.
void BM_ResizeToVgaBySourceSize(benchmark::State& state) {
    // Height is three quarters of width: 2000 gives 2000 x 1500 (3 MP), 2828 gives 2828 x 2121
    // (about 6 MP), 4000 gives 4000 x 3000 (12 MP).
    const int width = static_cast<int>(state.range(0));
    // The smaller source is made once outside the timed loop.
    const auto source = platform::image::resize(twelveMegapixels(), width, width * 3 / 4);
    for (auto _ : state) {
        auto small = resizeImageToSize(source, 640, 480);
        benchmark::DoNotOptimize(small.rgba.data());
    }
    // E.g. 2828 * 2121 / 1e6 reports 5.998.
    state.counters["megapixels"] = static_cast<double>(source.width) * source.height / 1e6;
}

BENCHMARK(BM_CopyPixels12Mpx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeJpeg12MpxQuality05)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeImageToSize12MpxTo640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResizeToVgaBySourceSize)->Arg(2000)->Arg(2828)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
