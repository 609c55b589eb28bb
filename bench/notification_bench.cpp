// One post to N observers of its name (with as many observers of another name
// registered beside them), against the peer: calling the same N handlers from a
// vector. The handlers only count.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"

namespace {

const void* owner(std::size_t i) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(i + 1)); }

void BM_NotificationPost(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    platform::NotificationCenter center;
    std::uint64_t calls = 0;
    for (std::size_t i = 0; i < count; ++i) {
        center.addObserver(owner(i), "posted", [&calls](const std::string&, const void*) { ++calls; });
        center.addObserver(owner(i), "other", [&calls](const std::string&, const void*) { ++calls; });
    }
    const std::string name = "posted";
    for (auto _ : state) center.post(name);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_NotificationPost)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

void BM_PlainHandlerCalls(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::uint64_t calls = 0;
    std::vector<std::function<void(const std::string&, const void*)>> handlers(
        count, [&calls](const std::string&, const void*) { ++calls; });
    const std::string name = "posted";
    for (auto _ : state)
        for (const auto& handler : handlers) handler(name, nullptr);
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * count));
}
BENCHMARK(BM_PlainHandlerCalls)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace
