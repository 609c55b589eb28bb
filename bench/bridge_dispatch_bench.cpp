// The full dispatch of "setshareinfo" on a started client: the page's navigation
// gate, the trust check, parsing, decoding and storing the four values.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/ClientProcess.h"
#include "platform/runloop/RunLoop.h"
#include "web/PercentCoding.h"
#include "web/QLBWebViewController.h"

namespace {

void BM_DispatchSetShareInfo(benchmark::State& state) {
    app::resetProcessWideState(true);
    char pattern[] = "/tmp/pandori-bench-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    app::LaunchConfig config;
    config.settingsFile = std::filesystem::path(PANDORI_RESOURCES_DIR) / "settings.json";
    config.resourcesDir = PANDORI_RESOURCES_DIR;
    config.dataDir = root / "data";
    // Nothing listens there: the home page shows the offline page, which may use the bridge.
    config.site = "http://127.0.0.1:9";
    config.modelName = "iPhone Simulator";
    config.manualClock = true;
    std::string error;
    auto process = app::ClientProcess::launch(config, error);
    if (!process) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform::RunLoop::main().runUntilIdle(30);
    auto home = std::dynamic_pointer_cast<QLBWebViewController>(process->delegate()->navTabItems[2]->topViewController());
    const std::string value = web::addPercentEscapes(std::string(60, 'x') + "微店分享");
    const std::string address =
        "qlbcallback://setshareinfo?txt=" + value + "&link=" + value + "&thumb=" + value + "&title=" + value;
    auto web = home->webView();
    for (auto _ : state) web->navigate(address, platform::web::NavigationType::Other);
    if (home->strShareText != web::decodeFromPercentEscapeString(value)) state.SkipWithError("the command did not run");
    process.reset();
    app::resetProcessWideState(true);
    std::filesystem::remove_all(root);
}

BENCHMARK(BM_DispatchSetShareInfo);

}  // namespace
