// Ten sequential page loads from one loopback host, over http and https (a test
// certificate made at start): the URL loader, which keeps connections and TLS
// sessions between requests, against a fresh transfer handle per request.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/net/Networking.h"
#include "platform/net/UrlLoader.h"
#include "support/http/LoopbackServer.h"

namespace {

using platform::net::UrlLoader;
using platform::net::UrlRequest;

// Each benchmark iteration makes this many loads, and both counters below divide by the iteration
// count, so they read as new connections per ten loads.
constexpr int kLoads = 10;

// One loopback server that serves plain http, or https with a test certificate written into a
// fresh temporary directory; an empty `certificates` marks the plain site, and both benchmarks use
// that to decide whether to pass a certificate file. If the directory cannot be made, the process
// aborts.
struct Site {
    explicit Site(bool tls) {
        platform::net::initialiseNetworking();
        testsupport::LoopbackServer::Options options{.keepAlive = true};
        if (tls) {
            char pattern[] = "/tmp/reuse-bench-XXXXXX";
            if (!::mkdtemp(pattern)) std::abort();
            directory = pattern;
            const auto identity = testsupport::makeTestCertificate(directory);
            options.tls = identity;
            certificates = identity.certificateFile;
        }
        server = std::make_unique<testsupport::LoopbackServer>(options);
        // Every path gets the same 8 KB page, so /page0 to /page9 all succeed without their own
        // routes.
        server->setDefault({200, "text/html; charset=utf-8", std::string(8 * 1024, 'p')});
    }
    ~Site() {
        // The server goes first, then the directory with its certificate; the plain site has an
        // empty directory and removes nothing.
        server.reset();
        if (!directory.empty()) std::filesystem::remove_all(directory);
    }
    std::string directory;
    std::string certificates;
    std::unique_ptr<testsupport::LoopbackServer> server;
};

// The first call builds both sites, whichever is asked for, and they stay until the process exits;
// the benchmarks share them.
Site& site(bool tls) {
    static Site plain(false);
    static Site secure(true);
    return tls ? secure : plain;
}

// Returns the full size * count, which tells libcurl every byte was taken and keeps the transfer
// from failing.
std::size_t ignoreBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// What every page request did before: a transfer handle of its own, gone with its connection.
void BM_FreshHandlePerLoad(benchmark::State& state) {
    auto& target = site(state.range(0) != 0);
    // The sites are shared, so only connections opened during this benchmark are counted.
    const auto before = target.server->connectionCount();
    for (auto _ : state) {
        for (int i = 0; i < kLoads; ++i) {
            CURL* easy = curl_easy_init();
            const auto url = target.server->url("/page" + std::to_string(i));
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, ignoreBody);
            // A certificate file is passed only for the https site, which uses the test
            // certificate.
            if (!target.certificates.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, target.certificates.c_str());
            if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("load failed");
            curl_easy_cleanup(easy);
        }
    }
    // Each fresh handle opens its own connection, so this should read about 10.
    state.counters["connections_per_10_loads"] = static_cast<double>(target.server->connectionCount() - before) /
                                                 static_cast<double>(state.iterations());
}

void BM_UrlLoaderReused(benchmark::State& state) {
    auto& target = site(state.range(0) != 0);
    UrlLoader::LoadOptions options;
    // Empty for plain http, the test certificate for https.
    options.trustedCertificates = target.certificates;
    const auto before = target.server->connectionCount();
    for (auto _ : state) {
        for (int i = 0; i < kLoads; ++i) {
            // Each load asks for a different path, so reuse comes from the connection rather than
            // from one repeated request.
            const auto result = UrlLoader::loadSync(UrlRequest(*platform::net::Url::parse(target.server->url("/page" + std::to_string(i)))), options);
            if (!result.ok()) state.SkipWithError("load failed");
        }
    }
    // After the first round the one connection is already open.
    state.counters["connections_per_10_loads"] = static_cast<double>(target.server->connectionCount() - before) /
                                                 static_cast<double>(state.iterations());
}

BENCHMARK(BM_FreshHandlePerLoad)->ArgName("https")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UrlLoaderReused)->ArgName("https")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
