// Start-up of the pandori program until the home page's request reaches a
// loopback site: the WebKit engine against the deterministic engine, each from
// a fresh data folder. And start-up until the home page is shown (its load
// event has run) on the WebKit engine, against a bare WebKitGTK program that
// loads the same page. Needs a display for WebKit (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "ChildProgram.h"
#include "support/TestDevice.h"

namespace {

void BM_StartupToFirstPageRequest(benchmark::State& state, const std::string& engine) {
    for (auto _ : state) {
        testsupport::LoopbackServer site;
        testsupport::serveTestSite(site);
        char pattern[] = "/tmp/pandori-bench-XXXXXX";
        const std::filesystem::path root = mkdtemp(pattern);
        const auto started = std::chrono::steady_clock::now();
        bench::ChildProgram program(PANDORI_PROGRAM, {"--site", site.baseUrl(), "--data", (root / "data").string(), "--model",
                                                      "iPhone Simulator", "--engine", engine});
        const bool arrived = site.waitForRequest("/home/index.html", 60.0);
        const auto took = std::chrono::steady_clock::now() - started;
        if (!arrived) {
            const std::string why = program.running() ? "no page request within 60 s" : program.errorText();
            state.SkipWithError(why.c_str());
            std::filesystem::remove_all(root);
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        // Quitting is not timed: the program ends with its loads and worker threads (at most 10 s).
        program.quit();
        std::filesystem::remove_all(root);
    }
}

// The home page tells the site once it is shown: its load event asks for /shown.png.
constexpr const char* kShownBeacon = "/shown.png";

void BM_StartupToFirstPageShown(benchmark::State& state, bool bare) {
    for (auto _ : state) {
        testsupport::LoopbackServer site;
        testsupport::serveTestSite(site);
        site.route("/home/index.html",
                   {.body = std::string("<html><body>home<script>onload = function() { new Image().src = '") + kShownBeacon +
                            "'; };</script></body></html>"});
        char pattern[] = "/tmp/pandori-bench-XXXXXX";
        const std::filesystem::path root = mkdtemp(pattern);
        const auto started = std::chrono::steady_clock::now();
        const auto program =
            bare ? std::make_unique<bench::ChildProgram>(BARE_WEBKIT_PAGE, std::vector<std::string>{site.url("/home/index.html")})
                 : std::make_unique<bench::ChildProgram>(
                       PANDORI_PROGRAM, std::vector<std::string>{"--site", site.baseUrl(), "--data", (root / "data").string(),
                                                                 "--model", "iPhone Simulator", "--engine", "webkit"});
        const bool shown = site.waitForRequest(kShownBeacon, 60.0);
        const auto took = std::chrono::steady_clock::now() - started;
        if (!shown) {
            const std::string why = program->running() ? "the page was not shown within 60 s" : program->errorText();
            state.SkipWithError(why.c_str());
            std::filesystem::remove_all(root);
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        program->quit();
        std::filesystem::remove_all(root);
    }
}

BENCHMARK_CAPTURE(BM_StartupToFirstPageShown, client_webkit, false)
    ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToFirstPageShown, bare_webkitgtk, true)
    ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_StartupToFirstPageRequest, deterministic, std::string("deterministic"))
    ->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToFirstPageRequest, webkit, std::string("webkit"))
    ->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
