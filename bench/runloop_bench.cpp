// Cost of firing 10,000 due timers through the main run loop, against plain
// containers ordered by due time (std::multimap and std::priority_queue) doing the
// same work in the same run. The timers are added in a scattered order of due times.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <queue>
#include <random>
#include <tuple>
#include <vector>

#include "platform/runloop/GlobalQueue.h"
#include "platform/runloop/RunLoop.h"

namespace {

std::vector<double> scatteredDelays(std::size_t count) {
    std::mt19937 random(42);
    std::uniform_real_distribution<double> delay(0.0, 1.0);
    std::vector<double> delays(count);
    for (auto& d : delays) d = delay(random);
    return delays;
}

void BM_RunLoopDueTimers(benchmark::State& state) {
    const auto delays = scatteredDelays(static_cast<std::size_t>(state.range(0)));
    std::uint64_t ran = 0;
    for (auto _ : state) {
        auto clock = std::make_shared<platform::ManualClock>();
        platform::RunLoop loop(clock);
        for (const double d : delays) loop.schedule(d, [&ran] { ++ran; });
        clock->set(1.0);
        benchmark::DoNotOptimize(loop.runPending());
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * delays.size()));
}
BENCHMARK(BM_RunLoopDueTimers)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// The baseline: the same timers in a priority queue, popped and run in order.
void BM_OrderedQueueBaseline(benchmark::State& state) {
    const auto delays = scatteredDelays(static_cast<std::size_t>(state.range(0)));
    using Entry = std::tuple<double, std::uint64_t, std::function<void()>>;
    const auto later = [](const Entry& a, const Entry& b) {
        return std::tie(std::get<0>(a), std::get<1>(a)) > std::tie(std::get<0>(b), std::get<1>(b));
    };
    std::uint64_t ran = 0;
    for (auto _ : state) {
        std::priority_queue<Entry, std::vector<Entry>, decltype(later)> queue(later);
        std::uint64_t id = 0;
        for (const double d : delays) queue.emplace(d, ++id, [&ran] { ++ran; });
        while (!queue.empty()) {
            auto task = std::move(std::get<2>(const_cast<Entry&>(queue.top())));
            queue.pop();
            task();
        }
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * delays.size()));
}
BENCHMARK(BM_OrderedQueueBaseline)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// Time from dispatch to the end of a trivial task on the global queue while K
// tasks before it block: with workers that grow, K = 63 should cost what K = 0 does.
void BM_GlobalQueueTaskBehindBlockedTasks(benchmark::State& state) {
    platform::GlobalQueue queue;
    std::promise<void> opened;
    const std::shared_future<void> open = opened.get_future().share();
    for (std::int64_t i = 0; i < state.range(0); ++i) queue.dispatch([open] { open.wait(); });
    for (auto _ : state) {
        std::promise<void> ran;
        queue.dispatch([&ran] { ran.set_value(); });
        ran.get_future().wait();
    }
    opened.set_value();
}
BENCHMARK(BM_GlobalQueueTaskBehindBlockedTasks)->Arg(0)->Arg(4)->Arg(16)->Arg(63)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The peer the run loop is held to: the same timers in a std::multimap by due time
// (equal times keep their order), each taken from the front and run.
void BM_MultimapBaseline(benchmark::State& state) {
    const auto delays = scatteredDelays(static_cast<std::size_t>(state.range(0)));
    std::uint64_t ran = 0;
    for (auto _ : state) {
        std::multimap<double, std::function<void()>> timers;
        for (const double d : delays) timers.emplace(d, [&ran] { ++ran; });
        while (!timers.empty()) {
            auto node = timers.extract(timers.begin());
            node.mapped()();
        }
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * delays.size()));
}
BENCHMARK(BM_MultimapBaseline)->Arg(100)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace
