// Peak memory of loading a cacheable 10 MB page through the URL loader and cache:
// the process's peak resident size while the load runs, over the document's size.
// The loopback server runs in a child process so its copies are not counted. Two
// set-ups: the app's (4 MiB memory, 20 MiB disk: the page is too large for both, so
// nothing is copied) and a large cache that keeps it in memory and on disk.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/net/Networking.h"
#include "platform/net/UrlLoader.h"
#include "support/http/LoopbackServer.h"

namespace {

using platform::net::UrlCache;
using platform::net::UrlLoader;
using platform::net::UrlRequest;

constexpr std::size_t kDocumentBytes = 10 * 1000 * 1000;

long statusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::char_traits<char>::length(field), nullptr, 10);
    }
    return -1;
}

// The server lives in a child process until the parent closes `stop`.
struct ChildSite {
    ChildSite() {
        int portPipe[2];
        int stopPipe[2];
        if (::pipe(portPipe) != 0 || ::pipe(stopPipe) != 0) std::abort();
        child = ::fork();
        if (child == 0) {
            ::close(portPipe[0]);
            ::close(stopPipe[1]);
            {
                testsupport::LoopbackServer server(testsupport::LoopbackServer::Options{.keepAlive = true});
                server.route("/big", {200, "text/html", std::string(kDocumentBytes, 'd'), {{"Cache-Control", "max-age=600"}}});
                server.route("/small", {200, "text/html", "small", {{"Cache-Control", "max-age=600"}}});
                const int port = server.port();
                if (::write(portPipe[1], &port, sizeof port) != sizeof port) ::_exit(1);
                char ignored;
                while (::read(stopPipe[0], &ignored, 1) > 0) {
                }
            }
            ::_exit(0);
        }
        ::close(portPipe[1]);
        ::close(stopPipe[0]);
        stop = stopPipe[1];
        if (::read(portPipe[0], &port, sizeof port) != sizeof port) std::abort();
        ::close(portPipe[0]);
    }
    ~ChildSite() {
        ::close(stop);
        ::waitpid(child, nullptr, 0);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    pid_t child = -1;
    int stop = -1;
    int port = 0;
};

void measure(benchmark::State& state, std::size_t memory, std::size_t disk) {
    platform::net::initialiseNetworking();
    ChildSite site;
    char pattern[] = "/tmp/large-doc-bench-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    const std::filesystem::path directory = pattern;
    double peakBytes = 0;
    bool stored = false;
    for (auto _ : state) {
        auto cache = std::make_shared<UrlCache>(memory, disk, directory / "url.cache");
        UrlLoader::LoadOptions options;
        options.cache = cache;
        UrlLoader::loadSync(UrlRequest(*platform::net::Url::parse(site.url("/small"))), options);
        cache->flush();
        std::ofstream("/proc/self/clear_refs") << "5";  // restart the peak from the current size
        const long before = statusKiB("VmHWM:");
        const auto result = UrlLoader::loadSync(UrlRequest(*platform::net::Url::parse(site.url("/big"))), options);
        cache->flush();
        const long after = statusKiB("VmHWM:");
        if (!result.ok() || result.data.size() != kDocumentBytes) state.SkipWithError("load failed");
        peakBytes = static_cast<double>(after - before) * 1024.0;
        stored = cache->currentDiskUsage() > kDocumentBytes || cache->currentMemoryUsage() > kDocumentBytes;
    }
    std::filesystem::remove_all(directory);
    state.counters["peak_MB"] = peakBytes / 1e6;
    state.counters["peak_per_document"] = peakBytes / static_cast<double>(kDocumentBytes);
    state.counters["kept"] = stored ? 1 : 0;
}

void BM_LargeDocumentAppCache(benchmark::State& state) { measure(state, 4 * 1024 * 1024, 20 * 1024 * 1024); }
void BM_LargeDocumentKeptInCache(benchmark::State& state) { measure(state, 64 * 1024 * 1024, 256 * 1024 * 1024); }

BENCHMARK(BM_LargeDocumentAppCache)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeDocumentKeptInCache)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
