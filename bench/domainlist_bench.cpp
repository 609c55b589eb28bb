// Cost of a domain-list lookup with 5, 1,000 and 100,000 entries (an allowed
// host matched by the last entry and a blocked host), against the linear scan of
// every entry the same lookup would need without the hash set; and lookups on 8
// threads while another thread replaces the list every millisecond.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "web/DomainList.h"

namespace {

constexpr const char* kAllowedHost = "m.static.vendor.com";
constexpr const char* kBlockedHost = "cdn.evilvendor.com";

std::string listOf(int entries) {
    std::string text;
    for (int i = 1; i < entries; ++i) text += "site" + std::to_string(i) + ".example.org&";
    return text + "vendor.com";
}

void BM_DomainListLookup(benchmark::State& state) {
    web::replaceDomainList(listOf(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(web::domainListAllows(kAllowedHost));
        benchmark::DoNotOptimize(web::domainListAllows(kBlockedHost));
    }
    web::resetDomainList();
}
BENCHMARK(BM_DomainListLookup)->Arg(5)->Arg(1'000)->Arg(100'000);

// The peer: every entry searched in the host on label boundaries, one by one.
bool scanMatches(std::string_view entry, std::string_view host) {
    for (auto pos = host.find(entry); pos != std::string_view::npos; pos = host.find(entry, pos + 1)) {
        const auto end = pos + entry.size();
        if ((pos == 0 || host[pos - 1] == '.') && (end == host.size() || host[end] == '.')) return true;
    }
    return false;
}

void BM_LinearScanPeer(benchmark::State& state) {
    const auto entries = web::DomainList::fromText(listOf(static_cast<int>(state.range(0)))).entries();
    const auto allows = [&](std::string_view host) {
        return std::any_of(entries.begin(), entries.end(), [host](const std::string& e) { return !e.empty() && scanMatches(e, host); });
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(allows(kAllowedHost));
        benchmark::DoNotOptimize(allows(kBlockedHost));
    }
}
BENCHMARK(BM_LinearScanPeer)->Arg(5)->Arg(1'000)->Arg(100'000);

std::atomic<bool> gStopWriter{false};
std::thread gWriter;

void BM_DomainListWhileReplaced(benchmark::State& state) {
    if (state.thread_index() == 0) {
        web::replaceDomainList(listOf(5));
        gStopWriter = false;
        gWriter = std::thread([] {
            for (bool flip = false; !gStopWriter.load(); flip = !flip) {
                web::replaceDomainList(flip ? listOf(5) : listOf(6));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    for (auto _ : state) benchmark::DoNotOptimize(web::domainListAllows(kAllowedHost));
    if (state.thread_index() == 0) {
        gStopWriter = true;
        gWriter.join();
        web::resetDomainList();
    }
}
BENCHMARK(BM_DomainListWhileReplaced)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
