// Peak memory of the client on the WebKit engine with one tab page loaded and
// with all five: the pandori program's peak resident set plus that of each
// WebKit process it started (web processes and the network process). Resident
// sets count shared libraries once per process; the sum of the processes'
// proportional shares (Pss, taken once the tabs are loaded) counts them once.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "ChildProgram.h"
#include "support/TestDevice.h"
#include "support/process/ProcessTree.h"

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// The tab pages whose shown document came from the site.
int loadedTabs(const nlohmann::json& state, const std::string& site) {
    int loaded = 0;
    for (const auto& tab : state.value("tabs", nlohmann::json::array())) {
        const auto& stack = tab.at("stack");
        if (stack.empty()) continue;
        const auto& document = stack.back().at("document");
        if (document.is_string() && document.get<std::string>().starts_with(site)) ++loaded;
    }
    return loaded;
}

void BM_PeakMemoryWithTabsLoaded(benchmark::State& state) {
    const int tabs = static_cast<int>(state.range(0));
    double client = 0, web = 0, network = 0, webProcesses = 0, shares = 0;
    for (auto _ : state) {
        testsupport::LoopbackServer site;
        testsupport::serveTestSite(site);
        char pattern[] = "/tmp/pandori-bench-XXXXXX";
        const std::filesystem::path root = mkdtemp(pattern);
        bench::ChildProgram program(PANDORI_PROGRAM, {"--site", site.baseUrl(), "--data", (root / "data").string(), "--model",
                                                      "iPhone Simulator", "--engine", "webkit"});
        // The home tab (2) loads at start; the others load when first shown.
        program.send("wait");
        constexpr int kOtherTabs[] = {0, 1, 3, 4};
        for (int i = 0; i + 1 < tabs && i < 4; ++i) {
            program.send("tap-tab " + std::to_string(kOtherTabs[i]));
            program.send("wait");
        }
        program.send("state");
        const auto line = program.readLine(180.0);
        const auto json = line ? nlohmann::json::parse(*line, nullptr, false) : nlohmann::json();
        if (json.is_discarded() || !json.is_object() || loadedTabs(json, site.baseUrl()) != tabs) {
            const std::string why = "the tabs did not load: " + program.errorText();
            state.SkipWithError(why.c_str());
            std::filesystem::remove_all(root);
            break;
        }
        client += testsupport::peakResidentBytes(program.pid()) / kMiB;
        shares += testsupport::proportionalSetBytes(program.pid()) / kMiB;
        for (const auto& process : testsupport::descendantProcesses(program.pid())) {
            const double peak = testsupport::peakResidentBytes(process.pid) / kMiB;
            shares += testsupport::proportionalSetBytes(process.pid) / kMiB;
            if (process.name.starts_with("WebKitWebProces")) {
                web += peak;
                ++webProcesses;
            } else if (process.name.starts_with("WebKitNetworkPr")) {
                network += peak;
            }
        }
        program.quit();
        std::filesystem::remove_all(root);
    }
    using benchmark::Counter;
    state.counters["total_MiB"] = Counter(client + web + network, Counter::kAvgIterations);
    state.counters["client_MiB"] = Counter(client, Counter::kAvgIterations);
    state.counters["web_MiB"] = Counter(web, Counter::kAvgIterations);
    state.counters["network_MiB"] = Counter(network, Counter::kAvgIterations);
    state.counters["web_processes"] = Counter(webProcesses, Counter::kAvgIterations);
    state.counters["pss_MiB"] = Counter(shares, Counter::kAvgIterations);
}

BENCHMARK(BM_PeakMemoryWithTabsLoaded)->Arg(1)->Arg(3)->Arg(5)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
