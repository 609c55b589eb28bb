// The client on the WebKit engine, end to end: real pages from the loopback
// server run their own scripts, reach the bridge and hear the client's answers.
#include <set>

#include "platform/device/ReachabilityMonitor.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Pasteboard.h"
#include "services/TVKReachabilityWatcher.h"
#include "webkit/WebKitPageTest.h"

namespace testsupport {
namespace {

// The fixture adds only a shortcut to the shared share-service client, which the login test uses
// to see a login request waiting and to answer it.
class WebKitPagesTest : public WebKitPageTest {
protected:
    static platform::social::ShareServiceClient& client() { return platform::social::ShareServiceClient::shared(); }
};

// The home page's reply stalls for a second, so the load has only been requested when launch
// returns; idle() must still wait for it, or the tab would not yet show the home page.
TEST_F(WebKitPagesTest, WaitingForIdleWaitsForARequestedPageFromTheRequestOn) {
    // The answer comes late: the load is still waiting for WebKit to start it when the launch returns.
    server_->route("/home/index.html",
                   Reply{.body = document("", "slow"), .behaviour = Behaviour::Stall, .stallSeconds = 1.0});
    launch("iPhone Simulator");
    idle();
    EXPECT_TRUE(shows(*tabPage(2), "/home/index.html"));
}

// Tapping the home tab during the stalled load starts a new load that replaces it; the replaced
// load must log no "page load failed" and must not bring up the offline page.
TEST_F(WebKitPagesTest, ALoadTheClientReplacesIsNoLoggedFailure) {
    // The home page answers late; tapping its tab loads it anew in place of the load under way.
    server_->route("/home/index.html",
                   Reply{.body = document("", "slow"), .behaviour = Behaviour::Stall, .stallSeconds = 1.0});
    launch("iPhone Simulator");
    auto home = tabPage(2);
    // The tap must come while the first load is under way, or there is nothing for it to replace.
    ASSERT_TRUE(waitFor([&] { return home->webView()->loading(); }));
    delegate()->tabBarController->tapTab(2);
    ASSERT_TRUE(waitFor([&] { return shows(*home, "/home/index.html"); }));
    idle();
    EXPECT_EQ(logCount("page load failed"), 0u);
    EXPECT_FALSE(showsOfflinePage(*home));
}

TEST_F(WebKitPagesTest, TheShownPageRunsVisibleAndAPageOfAnotherTabHidden) {
    homePage("window.frameCount = 0;"
             "(function count() { frameCount++; requestAnimationFrame(count); })();");
    auto home = launchHome();
    const auto state = [&] { return home->webView()->stringByEvaluatingJavaScript("document.visibilityState"); };
    // The "0" prefix keeps stoi from throwing on an empty result: "" parses as 0 and "12" as
    // "012", which is still 12.
    const auto frames = [&] { return std::stoi("0" + home->webView()->stringByEvaluatingJavaScript("frameCount")); };
    EXPECT_TRUE(waitFor([&] { return state() == "visible"; }));
    // Animation frames run only for a page on screen.
    EXPECT_TRUE(waitFor([&] { return frames() > 1; }));

    // Switching to tab 0 hides the home page without unloading it, so switching back must show the
    // same document as visible again.
    delegate()->tabBarController->tapTab(0);
    EXPECT_TRUE(waitFor([&] { return state() == "hidden"; }));
    delegate()->tabBarController->tapTab(2);
    EXPECT_TRUE(waitFor([&] { return shows(*home, "/home/index.html") && state() == "visible"; }));
}

TEST_F(WebKitPagesTest, PageScriptCopiesTextToThePasteboardThroughTheBridge) {
    // The text mixes non-ASCII characters, an ampersand and double quotes, so the whole string
    // reaches the pasteboard only if the bridge decodes the percent-encoded value and does not
    // split it at the encoded "&".
    homePage("onload = function() { location.href = 'qlbcallback://copytxt?txt=' + encodeURIComponent('商品 & \"more\"'); };");
    launchHome();
    EXPECT_TRUE(waitFor([] { return platform::ui::Pasteboard::general().string() == "商品 & \"more\""; }));
}

TEST_F(WebKitPagesTest, SetNetworkReachesThePageFunctionAndItsAnswerIsLogged) {
    homePage("function SetNetwork(status) { return 'page heard ' + status; }");
    auto home = launchHome();
    // The client's first SetNetwork call carries the literal text "(null)", and the check compares
    // the page function's own return value.
    EXPECT_TRUE(waitFor([&] { return ranWithResult(*home, "javascript:SetNetwork(\"(null)\")", "page heard (null)"); }));

    auto watcher = TVKReachabilityWatcher::sharedWatcher();
    // The watcher is shared and may already be listening, so it is started only when it is not.
    if (!watcher->listening()) watcher->startListening();
    platform::device::SimulatedNetwork::report(platform::device::NetworkStatus::ReachableViaWiFi);
    EXPECT_TRUE(waitFor([&] { return logged("SetNetwork=page heard 2"); }));
}

TEST_F(WebKitPagesTest, BlockedSubresourceIsNeverRequestedAndAllowedOnesCarryTheUserAgent) {
    server_->route("/allowed.png", Reply{.contentType = "image/png", .body = "x"});
    // The blocked image names the same test server under another host, so a request that got
    // through would raise the server's count for "/blocked.png".
    homePage("", "<img src=\"" + siteOnLocalhost("/blocked.png") + "\"><img src=\"/allowed.png\">");
    launchHome();
    ASSERT_TRUE(waitFor([&] { return server_->requestCount("/allowed.png") == 1; }));
    // Waiting for idle after the allowed image arrives gives the blocked one time to be requested
    // before its zero count is checked.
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
    // The link is followed in place: the page's own url moves with it, and the tab's navigation
    // stack keeps one controller instead of gaining a pushed one.
    EXPECT_EQ(home->url, site("/page/next.html"));
    EXPECT_EQ(tabPage(2), home);
    EXPECT_EQ(delegate()->navTabItems.at(2)->viewControllers().size(), 1u);
}

TEST_F(WebKitPagesTest, WeChatLoginAnswerCallsThePageWithTheExactEscapedText) {
    homePage("function wx_login_params(text) { window.loginText = text; return 'heard'; }"
             "onload = function() { location.href = 'qlbcallback://wx_login'; };");
    auto home = launchHome();
    ASSERT_TRUE(waitFor([] { return client().pendingLoginCount() == 1; }));
    // The nickname holds a double quote, a backslash, a non-ASCII character, an apostrophe and a
    // closing script tag, so it must pass through the escaping into the javascript: call intact.
    ASSERT_TRUE(client().reportLogin(true, {{"nickname", "a\"b\\c 小'</script>"}, {"openid", "o1"}}));
    ASSERT_TRUE(waitFor([&] { return logged("status=heard"); }));

    // The last script evaluated is the login call; removing its head and the closing quote and
    // parenthesis leaves the argument text, which is compared with what the page stored.
    const std::string call = home->webView()->evaluatedScripts().back();
    const std::string head = "javascript:wx_login_params(\"";
    ASSERT_TRUE(call.starts_with(head) && call.ends_with("\")")) << call;
    const std::string sent = call.substr(head.size(), call.size() - head.size() - 2);
    EXPECT_EQ(home->webView()->stringByEvaluatingJavaScript("window.loginText"), sent);
}

}  // namespace
}  // namespace testsupport
