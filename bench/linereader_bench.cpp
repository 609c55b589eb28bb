// Cost of cutting a stream into lines as the console reads it (64 KB pieces),
// for one line of 1 MB and of 16 MB, against a bare memchr over the same bytes.
// Linear cost shows as the same bytes per second at both sizes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "console/LineReader.h"

namespace {

constexpr std::size_t kPiece = 65536;

std::string oneLine(std::size_t bytes) { return std::string(bytes, 'x') + "\n"; }

void BM_LineSplitterOneLongLine(benchmark::State& state) {
    const auto input = oneLine(static_cast<std::size_t>(state.range(0)));
    std::size_t total = 0;
    const console::LineSplitter::LineHandler keep = [&](std::string line) { total += line.size(); };
    for (auto _ : state) {
        console::LineSplitter splitter;
        for (std::size_t at = 0; at < input.size(); at += kPiece)
            splitter.feed(std::string_view(input).substr(at, kPiece), keep);
    }
    benchmark::DoNotOptimize(total);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_LineSplitterOneLongLine)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

// The peer: find the newline in each piece and copy the piece once, nothing more.
void BM_MemchrAndCopyPeer(benchmark::State& state) {
    const auto input = oneLine(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        std::string line;
        for (std::size_t at = 0; at < input.size(); at += kPiece) {
            const auto piece = std::string_view(input).substr(at, kPiece);
            benchmark::DoNotOptimize(std::memchr(piece.data(), '\n', piece.size()));
            line.append(piece);
        }
        benchmark::DoNotOptimize(line);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_MemchrAndCopyPeer)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
