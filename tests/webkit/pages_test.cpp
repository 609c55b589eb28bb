// The client on the WebKit engine, end to end: real pages from the loopback
// server run their own scripts, reach the bridge and hear the client's answers.
#include <chrono>
#include <functional>
#include <set>

#include "support/TestDevice.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/runloop/RunLoop.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Pasteboard.h"
#include "platform/web/webkit/WebKitRuntime.h"
#include "services/TVKReachabilityWatcher.h"

namespace testsupport {
namespace {

class WebKitPagesTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        std::string error;
        if (!platform::web::webkit::installWebKitEngine(error, {.script = 5.0, .load = 15.0})) GTEST_SKIP() << error;
    }

    // The home page of the test site, with a script.
    void homePage(const std::string& script, const std::string& body = "") {
        Reply reply;
        reply.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>" + script + "</script></head><body>" +
                     body + "</body></html>";
        server_->route("/home/index.html", reply);
    }

    // Runs the main loop (WebKit included) until `done` holds or 15 s pass.
    bool waitFor(const std::function<bool()>& done) {
        auto& loop = platform::RunLoop::main();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (std::chrono::steady_clock::now() < deadline) {
            loop.runPending();
            if (done()) return true;
            loop.waitForWork(0.05);
        }
        return done();
    }

    std::shared_ptr<QLBWebViewController> launchHome() {
        launch("iPhone Simulator");
        auto home = tabPage(2);
        EXPECT_TRUE(waitFor([&] { return home->webView()->documentUrl() == site("/home/index.html"); }));
        return home;
    }

    static bool ranWithResult(QLBWebViewController& page, const std::string& script, const std::string& result) {
        const auto& scripts = page.webView()->evaluatedScripts();
        const auto& results = page.webView()->scriptResults();
        for (std::size_t i = 0; i < scripts.size(); ++i)
            if (scripts[i] == script && results[i] == result) return true;
        return false;
    }

    static platform::social::ShareServiceClient& client() { return platform::social::ShareServiceClient::shared(); }
};

TEST_F(WebKitPagesTest, PageScriptCopiesTextToThePasteboardThroughTheBridge) {
    homePage("onload = function() { location.href = 'qlbcallback://copytxt?txt=' + encodeURIComponent('商品 & \"more\"'); };");
    launchHome();
    EXPECT_TRUE(waitFor([] { return platform::ui::Pasteboard::general().string() == "商品 & \"more\""; }));
}

TEST_F(WebKitPagesTest, SetNetworkReachesThePageFunctionAndItsAnswerIsLogged) {
    homePage("function SetNetwork(status) { return 'page heard ' + status; }");
    auto home = launchHome();
    EXPECT_TRUE(waitFor([&] { return ranWithResult(*home, "javascript:SetNetwork(\"(null)\")", "page heard (null)"); }));

    auto watcher = TVKReachabilityWatcher::sharedWatcher();
    if (!watcher->listening()) watcher->startListening();
    platform::device::SimulatedNetwork::report(platform::device::NetworkStatus::ReachableViaWiFi);
    EXPECT_TRUE(waitFor([&] { return logged("SetNetwork=page heard 2"); }));
}

TEST_F(WebKitPagesTest, BlockedSubresourceIsNeverRequestedAndAllowedOnesCarryTheUserAgent) {
    server_->route("/allowed.png", Reply{.contentType = "image/png", .body = "x"});
    homePage("", "<img src=\"" + siteOnLocalhost("/blocked.png") + "\"><img src=\"/allowed.png\">");
    launchHome();
    ASSERT_TRUE(waitFor([&] { return server_->requestCount("/allowed.png") == 1; }));
    idle();
    EXPECT_EQ(server_->requestCount("/blocked.png"), 0u);
    const auto agent = platform::store::UserDefaults::standard().stringForKey("UserAgent");
    ASSERT_TRUE(agent);
    EXPECT_NE(agent->find(";qlb-iphone;{mac:"), std::string::npos);
    // The activation's own fetches of the update description and the domain list are
    // the client's requests, not the page's; every page request carries the agent.
    const std::set<std::string> clientFetches{"/update/iphone.xml", "/iphone/domain.txt"};
    for (const auto& request : server_->requests()) {
        if (clientFetches.count(request.target) != 0) continue;
        SCOPED_TRACE(request.target);
        EXPECT_EQ(request.header("User-Agent"), *agent);
    }
}

TEST_F(WebKitPagesTest, FollowedLinkLoadsAnewInTheSameContainer) {
    homePage("onload = function() { document.getElementById('next').click(); };", "<a id=\"next\" href=\"/page/next.html\">next</a>");
    auto home = launchHome();
    EXPECT_TRUE(waitFor([&] { return home->webView()->documentUrl() == site("/page/next.html"); }));
    EXPECT_EQ(home->url, site("/page/next.html"));
    EXPECT_EQ(tabPage(2), home);
    EXPECT_EQ(delegate()->navTabItems.at(2)->viewControllers().size(), 1u);
}

TEST_F(WebKitPagesTest, WeChatLoginAnswerCallsThePageWithTheExactEscapedText) {
    homePage("function wx_login_params(text) { window.loginText = text; return 'heard'; }"
             "onload = function() { location.href = 'qlbcallback://wx_login'; };");
    auto home = launchHome();
    ASSERT_TRUE(waitFor([] { return client().pendingLoginCount() == 1; }));
    ASSERT_TRUE(client().reportLogin(true, {{"nickname", "a\"b\\c 小'</script>"}, {"openid", "o1"}}));
    ASSERT_TRUE(waitFor([&] { return logged("status=heard"); }));

    const std::string call = home->webView()->evaluatedScripts().back();
    const std::string head = "javascript:wx_login_params(\"";
    ASSERT_TRUE(call.starts_with(head) && call.ends_with("\")")) << call;
    const std::string sent = call.substr(head.size(), call.size() - head.size() - 2);
    EXPECT_EQ(home->webView()->stringByEvaluatingJavaScript("window.loginText"), sent);
}

}  // namespace
}  // namespace testsupport
