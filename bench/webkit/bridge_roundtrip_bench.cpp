// A bridge round trip on the WebKit engine: the page's script navigates to
// "qlbcallback://wx_login", the container's gate runs the command, the log-in
// answer (played at once) is evaluated in the page, whose function sends the
// next command. The baseline, in the same run, is a plain synchronous script
// evaluation of a script as long as the answer, in the same page. Needs a display
// (run under xvfb-run).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/ClientProcess.h"
#include "platform/runloop/RunLoop.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/web/webkit/WebKitRuntime.h"
#include "support/TestDevice.h"
#include "web/QLBWebViewController.h"

namespace {

// The home page answers each log-in by sending the next one.
constexpr const char* kHomePage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>"
    "var answers = 0;"
    "function wx_login_params(text) { ++answers; location.href = 'qlbcallback://wx_login'; return 'ok'; }"
    "onload = function() { location.href = 'qlbcallback://wx_login'; };"
    "</script></head><body>bench</body></html>";

// Runs the main loop (WebKit included) until `done` holds; false after `seconds`.
bool runUntil(const std::function<bool()>& done, double seconds) {
    auto& loop = platform::RunLoop::main();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        loop.runOnePass();
        if (!done()) loop.waitForWork(0.05);
    }
    return true;
}

// The client on the WebKit engine with its home page loaded from a loopback site.
class WebKitClient {
public:
    bool start(std::string& error) {
        app::resetProcessWideState(true);
        if (!platform::web::webkit::installWebKitEngine(error)) return false;
        testsupport::serveTestSite(site_);
        site_.route("/home/index.html", testsupport::Reply{.body = kHomePage});
        char pattern[] = "/tmp/pandori-bench-XXXXXX";
        root_ = mkdtemp(pattern);
        app::LaunchConfig config;
        config.settingsFile = std::filesystem::path(PANDORI_RESOURCES_DIR) / "settings.json";
        config.resourcesDir = PANDORI_RESOURCES_DIR;
        config.dataDir = root_ / "data";
        config.site = site_.baseUrl();
        config.modelName = "iPhone Simulator";
        config.manualClock = true;
        process_ = app::ClientProcess::launch(config, error);
        if (!process_) return false;
        home_ = std::dynamic_pointer_cast<QLBWebViewController>(process_->delegate()->navTabItems[2]->topViewController());
        if (!runUntil([&] { return loginPending(); }, 60.0)) {
            error = "the home page did not send its first command";
            return false;
        }
        return true;
    }

    ~WebKitClient() {
        home_.reset();
        process_.reset();
        app::resetProcessWideState(true);
        std::error_code ignored;
        if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
    }

    static bool loginPending() { return platform::social::ShareServiceClient::shared().pendingLoginCount() > 0; }
    QLBWebViewController& home() { return *home_; }

private:
    testsupport::LoopbackServer site_;
    std::filesystem::path root_;
    std::unique_ptr<app::ClientProcess> process_;
    std::shared_ptr<QLBWebViewController> home_;
};

void BM_BridgeRoundTrip(benchmark::State& state) {
    WebKitClient client;
    if (std::string error; !client.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto& share = platform::social::ShareServiceClient::shared();
    const std::string nickname(static_cast<std::size_t>(state.range(0)), 'x');
    for (auto _ : state) {
        // The answer runs wx_login_params in the page, which sends the next command.
        share.reportLogin(true, {{"nickname", nickname}, {"openid", "o1"}});
        if (!runUntil(&WebKitClient::loginPending, 10.0)) {
            state.SkipWithError("the page's next command did not arrive within 10 s");
            break;
        }
    }
}

void BM_EvaluateScriptRoundTrip(benchmark::State& state) {
    WebKitClient client;
    if (std::string error; !client.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto web = client.home().webView();
    // A script as long as the bridge's answer of the same size.
    const std::string script = "'" + std::string(static_cast<std::size_t>(state.range(0)), 'x') + "'.length";
    for (auto _ : state) benchmark::DoNotOptimize(web->stringByEvaluatingJavaScript(script));
}

// The argument is the size of the answer in bytes (the log-in record's nickname).
BENCHMARK(BM_EvaluateScriptRoundTrip)->Arg(16)->Arg(4096)->Arg(65536)->Iterations(500)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BridgeRoundTrip)->Arg(16)->Arg(4096)->Arg(65536)->Iterations(500)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
