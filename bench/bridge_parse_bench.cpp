// Costs of the bridge's address parsing and value decoding.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "web/PercentCoding.h"
#include "web/TVKCallbackURL.h"

namespace {

// A 200-byte escaped value: 22 escaped three-byte characters and two letters.
std::string escapedValue200() {
    std::string text;
    for (int i = 0; i < 22; ++i) text += "\xE5\xBE\xAE";
    text += "ab";
    return web::addPercentEscapes(text);
}

std::string shareAddress() {
    const auto value = escapedValue200();
    return "qlbcallback://sharepyq?txt=" + value + "&thumb=" + value + "&link=" + value + "&title=" + value;
}

// An address of about `bytes` bytes made of ~200-byte parameters.
std::string addressOfSize(std::size_t bytes) {
    const auto value = escapedValue200();
    std::string address = "qlbcallback://sharepyq?";
    for (int i = 0; address.size() < bytes; ++i) address += "p" + std::to_string(i) + "=" + value + "&";
    return address;
}

void BM_ParseAndDecodeShare(benchmark::State& state) {
    const auto address = shareAddress();
    for (auto _ : state) {
        const TVKCallbackURL url("sharepyq", address);
        for (const char* name : {"txt", "thumb", "link", "title"})
            benchmark::DoNotOptimize(web::decodeFromPercentEscapeString(url.getParamNamed(name)));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * address.size()));
}
BENCHMARK(BM_ParseAndDecodeShare);

void BM_ParseBySize(benchmark::State& state) {
    const auto address = addressOfSize(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const TVKCallbackURL url("sharepyq", address);
        benchmark::DoNotOptimize(url.methodParams().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * address.size()));
}
BENCHMARK(BM_ParseBySize)->Arg(1 << 10)->Arg(64 << 10)->Arg(1 << 20);

}  // namespace
