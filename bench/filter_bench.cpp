// Costs of the filtering URL cache's lookup: with the five built-in entries,
// with 1,000 entries, and on 8 threads while another thread replaces the list
// every millisecond.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "web/DomainList.h"
#include "web/FilteredWebCache.h"

namespace {

using platform::net::UrlRequest;

// Entries are separated by '&', the form replaceDomainList takes; pay.example is the last of the
// five.
const std::string kFiveEntries = "pandori.example&maps.example&qq.example&qlogo.example&pay.example";

// 999 generated entries plus pay.example, 1,000 in all, so the allowed host is matched only by the
// last entry.
std::string thousandEntries() {
    std::string text;
    for (int i = 0; i < 999; ++i) text += "domain" + std::to_string(i) + ".example&";
    return text + "pay.example";
}

UrlRequest requestFor(const std::string& address) { return UrlRequest{*platform::net::Url::parse(address)}; }

// One cache, built on first use, shared by every benchmark and thread here.
FilteredWebCache& cache() {
    static FilteredWebCache instance(4 * 1024 * 1024, 0, std::nullopt);
    return instance;
}

// The list is installed and the request built before the loop, so only the lookup is timed.
void lookup(benchmark::State& state, const std::string& list, const std::string& address) {
    web::replaceDomainList(list);
    const auto request = requestFor(address);
    for (auto _ : state) benchmark::DoNotOptimize(cache().cachedResponseForRequest(request));
}

// m.pay.example is allowed through its parent entry pay.example.
void BM_FilterAllowedFive(benchmark::State& state) { lookup(state, kFiveEntries, "http://m.pay.example/a.html"); }
void BM_FilterBlockedFive(benchmark::State& state) { lookup(state, kFiveEntries, "http://evil.test/a.html"); }
void BM_FilterAllowedThousand(benchmark::State& state) { lookup(state, thousandEntries(), "http://m.pay.example/a.html"); }
void BM_FilterBlockedThousand(benchmark::State& state) { lookup(state, thousandEntries(), "http://evil.test/a.html"); }

// Thread 0 installs the list, starts the replacer and later stops it; the static flag and thread
// are shared by all 8 threads, the rest only look up.
void BM_FilterWhileReplaced(benchmark::State& state) {
    static std::atomic<bool> stop{false};
    static std::thread replacer;
    if (state.thread_index() == 0) {
        web::replaceDomainList(kFiveEntries);
        stop = false;
        replacer = std::thread([] {
            bool flip = false;
            while (!stop) {
                // Alternates between five and six entries, so each replacement changes the list.
                web::replaceDomainList(flip ? kFiveEntries : kFiveEntries + "&other.example");
                flip = !flip;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    // A blocked host, looked up on every thread while the list changes.
    const auto request = requestFor("http://evil.test/a.html");
    for (auto _ : state) benchmark::DoNotOptimize(cache().cachedResponseForRequest(request));
    if (state.thread_index() == 0) {
        stop = true;
        replacer.join();
    }
}

BENCHMARK(BM_FilterAllowedFive);
BENCHMARK(BM_FilterBlockedFive);
BENCHMARK(BM_FilterAllowedThousand);
BENCHMARK(BM_FilterBlockedThousand);
BENCHMARK(BM_FilterWhileReplaced)->Threads(8)->UseRealTime();

}  // namespace
