// The client under stalled hosts: K background fetches on the global queue wait on a
// loopback route that never answers, while the measured work runs beside them.
//   - a page load (asynchronous, as the web view's) for K = 0, 4, 16, 64;
//   - a crop result (a 1200 x 1200 picture scaled on the global queue) beside 12 stalled downloads;
//   - the end of a run: cancelling 64 stalled transfers until every task has ended;
//   - cancelling one stalled load until its completion has run.
// Each figure is read against its K = 0 run (no stalled fetch) of the same binary.
#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>

#include "platform/image/Image.h"
#include "platform/net/Networking.h"
#include "platform/net/TransferThread.h"
#include "platform/net/UrlLoader.h"
#include "platform/runloop/GlobalQueue.h"
#include "platform/runloop/RunLoop.h"
#include "support/http/LoopbackServer.h"

namespace {

using platform::net::UrlLoader;
using platform::net::UrlRequest;

testsupport::LoopbackServer& site() {
    static auto* server = [] {
        platform::net::initialiseNetworking();
        auto* s = new testsupport::LoopbackServer(testsupport::LoopbackServer::Options{.keepAlive = true});
        s->route("/stall", {.behaviour = testsupport::Behaviour::Stall});
        s->route("/page", {200, "text/html; charset=utf-8", std::string(8 * 1024, 'p')});
        return s;
    }();
    return *server;
}

UrlRequest requestFor(const std::string& path) { return UrlRequest(*platform::net::Url::parse(site().url(path))); }

// K tasks on the global queue, each blocked in a fetch that never answers; they end
// (cancelled) when the object goes.
class StalledFetches {
public:
    explicit StalledFetches(std::int64_t count) {
        const auto before = site().requests().size();
        for (std::int64_t i = 0; i < count; ++i) platform::dispatchGlobal([] { UrlLoader::loadSync(requestFor("/stall"), {}); });
        site().waitForRequests(before + static_cast<std::size_t>(count), 10);
    }
    ~StalledFetches() {
        platform::net::TransferThread::shared().cancelAll();
        platform::GlobalQueue::reset();
        platform::net::TransferThread::shared().resume();
    }
};

void BM_PageLoadBesideStalledFetches(benchmark::State& state) {
    StalledFetches stalled(state.range(0));
    for (auto _ : state) {
        std::promise<bool> done;
        UrlLoader::loadAsync(requestFor("/page"), {}, [&done](platform::net::LoadResult result) { done.set_value(result.ok()); });
        if (!done.get_future().get()) state.SkipWithError("the page failed to load");
    }
}
BENCHMARK(BM_PageLoadBesideStalledFetches)->Arg(0)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CropResultBesideStalledDownloads(benchmark::State& state) {
    StalledFetches stalled(state.range(0));
    platform::image::Image source{1200, 1200, std::vector<std::uint8_t>(1200 * 1200 * 4, 0x80)};
    for (auto _ : state) {
        std::promise<void> done;
        platform::dispatchGlobal([&] {
            benchmark::DoNotOptimize(platform::image::resize(source, 640, 640));
            done.set_value();
        });
        done.get_future().wait();
    }
}
BENCHMARK(BM_CropResultBesideStalledDownloads)->Arg(0)->Arg(12)->Unit(benchmark::kMicrosecond)->UseRealTime();

// From cancelling every transfer to the end of the last task that waited on one.
void BM_CancelStalledTransfers(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::atomic<std::int64_t> ended{0};
        std::promise<void> allEnded;
        const auto count = state.range(0);
        const auto before = site().requests().size();
        for (std::int64_t i = 0; i < count; ++i) {
            platform::dispatchGlobal([&] {
                UrlLoader::loadSync(requestFor("/stall"), {});
                if (++ended == count) allEnded.set_value();
            });
        }
        site().waitForRequests(before + static_cast<std::size_t>(count), 10);
        state.ResumeTiming();
        platform::net::TransferThread::shared().cancelAll();
        allEnded.get_future().wait();
        state.PauseTiming();
        platform::net::TransferThread::shared().resume();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CancelStalledTransfers)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// From cancelling one stalled asynchronous load until its completion has run, beside a
// quick page load's full round trip.
void BM_CancelOneStalledLoad(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::promise<void> ended;
        const auto before = site().requests().size();
        const auto handle = UrlLoader::loadAsync(requestFor("/stall"), {}, [&ended](platform::net::LoadResult) { ended.set_value(); });
        site().waitForRequests(before + 1, 10);
        state.ResumeTiming();
        handle->cancel();
        ended.get_future().wait();
    }
}
BENCHMARK(BM_CancelOneStalledLoad)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(50);

}  // namespace
