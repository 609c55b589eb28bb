// Costs of the bridge's address parsing, value decoding and host allow-list.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "web/DomainList.h"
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

const char* const kFiveEntries = "vendor.com&vendor.cn&qlb.vendor.com&static.vendor.net&pay.vendor.com";

std::string thousandEntries() {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "site" + std::to_string(i) + ".example.org&";
    text += "vendor.com";
    return text;
}

// Looks up a host matched by the last entry and one matched by none.
void lookUpHosts(benchmark::State& state, const char* listText) {
    web::replaceDomainList(listText);
    for (auto _ : state) {
        const auto list = web::currentDomainList();
        benchmark::DoNotOptimize(web::hostAllowed(*list, "m.vendor.com"));
        benchmark::DoNotOptimize(web::hostAllowed(*list, "evilvendor.com"));
    }
    web::resetDomainList();
}

void BM_HostAllowedFive(benchmark::State& state) { lookUpHosts(state, kFiveEntries); }
BENCHMARK(BM_HostAllowedFive);

void BM_HostAllowedThousand(benchmark::State& state) {
    const auto text = thousandEntries();
    lookUpHosts(state, text.c_str());
}
BENCHMARK(BM_HostAllowedThousand);

// Readers on every benchmark thread while thread 0 also runs a writer that
// replaces the list every millisecond.
void BM_HostAllowedWhileReplaced(benchmark::State& state) {
    std::atomic<bool> stop{false};
    std::thread writer;
    if (state.thread_index() == 0) {
        web::replaceDomainList(kFiveEntries);
        writer = std::thread([&stop] {
            bool flip = false;
            while (!stop.load(std::memory_order_relaxed)) {
                web::replaceDomainList(flip ? kFiveEntries : "vendor.com&other.org");
                flip = !flip;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    for (auto _ : state) {
        const auto list = web::currentDomainList();
        benchmark::DoNotOptimize(web::hostAllowed(*list, "m.vendor.com"));
    }
    if (writer.joinable()) {
        stop = true;
        writer.join();
        web::resetDomainList();
    }
}
BENCHMARK(BM_HostAllowedWhileReplaced)->Threads(8)->UseRealTime();

// The same readers with no writer, to tell reader contention from writer cost.
void BM_HostAllowedReadersOnly(benchmark::State& state) {
    if (state.thread_index() == 0) web::replaceDomainList(kFiveEntries);
    for (auto _ : state) {
        const auto list = web::currentDomainList();
        benchmark::DoNotOptimize(web::hostAllowed(*list, "m.vendor.com"));
    }
}
BENCHMARK(BM_HostAllowedReadersOnly)->Threads(8)->UseRealTime();

}  // namespace
