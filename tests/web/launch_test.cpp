// The launch page container: its four commands, its address rule, its bar and
// who may use its bridge.
#include "support/TestDevice.h"

#include "platform/device/ReachabilityMonitor.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/social/WeChatLibrary.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/NavigationController.h"
#include "services/TVKReachabilityWatcher.h"

namespace {

using testsupport::TestDevice;

class LaunchPageTest : public TestDevice {
protected:
    // TestDevice::SetUp runs first. idle() then lets the launch work finish before launchPage() is
    // read. ASSERT_TRUE ends the fixture at once if no launch page is shown, so every test may use
    // first without checking it.
    void SetUp() override {
        TestDevice::SetUp();
        launch("iPhone");
        idle();
        first = launchPage();
        ASSERT_TRUE(first);
    }

    // The navigation controller held as the delegate's launchItem. Every push and pop check below
    // counts its view controllers, and barHidden reads its bar, so that state is whatever the top
    // page set.
    std::shared_ptr<platform::ui::NavigationController> nav() const { return delegate()->launchItem; }
    bool barHidden() const { return nav()->navigationBar().hidden; }
    // Passes only when three things hold: the tab controller has become the key window's root,
    // index 2 is selected, and the visible page is that tab's page. ASSERT_TRUE here returns from
    // this helper only, so the calling test goes on.
    void expectTabsWithHomeSelected() {
        auto tabs = delegate()->tabBarController;
        ASSERT_TRUE(tabs);
        EXPECT_EQ(platform::ui::Application::shared().keyWindow()->rootViewController(), tabs);
        EXPECT_EQ(tabs->selectedIndex(), 2);
        EXPECT_EQ(visible(), tabPage(2));
    }

    // The launch page present after SetUp. Some tests reset it to show that a command does not
    // rely on the test's own reference.
    std::shared_ptr<QLBLaunchWebViewController> first;
};

TEST_F(LaunchPageTest, NewOpenResolvesAgainstTheStartAddress) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {site("/page/a.html"), site("/page/a.html")},
        {"%2Fpage%2Fb.html", site("/page/b.html")},
        {"http://", site("http://")},
        {"https://127.0.0.1/c", site("https://127.0.0.1/c")},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        // The title argument is percent-escaped and must arrive decoded in strTitle. With share=0
        // the pushed page still has mbHideNav false.
        bridge(first, "qlbcallback://newopen?url=" + value + "&title=%E7%99%BB%E5%BD%95&share=0");
        idle();
        ASSERT_EQ(nav()->viewControllers().size(), 2u);
        auto page = launchPage();
        EXPECT_EQ(page->url, expected);
        EXPECT_EQ(page->strTitle, "登录");
        EXPECT_FALSE(page->mbHideNav);
        // Popping to the root without animation leaves one controller, so each case starts from
        // the same stack.
        nav()->popToRoot(false);
        idle();
    }
    // A newopen with no url argument pushes nothing.
    bridge(first, "qlbcallback://newopen?title=x");
    idle();
    EXPECT_EQ(nav()->viewControllers().size(), 1u);
}

// Following a link changes documentUrl but leaves url at "/lead/". newopen resolves against url,
// so the pushed page is site("/page/next.html") and not a path under the followed page.
TEST_F(LaunchPageTest, NewOpenIgnoresWhereFollowedLinksWent) {
    first->webView()->navigate(site("/page/elsewhere.html"), platform::web::NavigationType::LinkClicked);
    idle();
    ASSERT_EQ(first->webView()->documentUrl(), site("/page/elsewhere.html"));
    EXPECT_EQ(first->url, site("/lead/"));
    // A trusted page on another host of the allow-list would do the same; the start address decides.
    bridge(first, "qlbcallback://newopen?url=/page/next.html");
    idle();
    ASSERT_EQ(nav()->viewControllers().size(), 2u);
    EXPECT_EQ(launchPage()->url, site("/page/next.html"));
}

// The launch page keeps the bar hidden. A pushed page shows it with its title, one left item drawn
// with back.png, and the system back button hidden. Pressing that item pops without animation, and
// the bar is hidden again.
TEST_F(LaunchPageTest, NavigationBarHiddenOnTheFirstShownOnAPushedOne) {
    EXPECT_TRUE(barHidden());
    bridge(first, "qlbcallback://newopen?url=" + site("/page/a.html") + "&title=A");
    idle();
    auto pushed = launchPage();
    EXPECT_FALSE(barHidden());
    EXPECT_EQ(pushed->navigationItem().title, "A");
    EXPECT_EQ(leftItemImages(*pushed), std::vector<std::string>{"back.png"});
    EXPECT_TRUE(pushed->navigationItem().hidesBackButton);
    ASSERT_TRUE(pressLeftItem(*pushed, 0));
    idle();
    EXPECT_EQ(nav()->viewControllers().size(), 1u);
    EXPECT_FALSE(nav()->lastTransitionAnimated());
    EXPECT_TRUE(barHidden());
}

// finishlogin replaces the root with the tab controller, with index 2 selected.
TEST_F(LaunchPageTest, FinishLoginShowsTheTabsWithHomeSelected) {
    bridge(first, "qlbcallback://finishlogin");
    idle();
    expectTabsWithHomeSelected();
}

// The test drops its references to both pages and drives the pushed page's web view directly with
// an Other navigation. The command still reaches the delegate and shows the tabs.
TEST_F(LaunchPageTest, FinishLoginFromAPushedPageShowsTheTabsToo) {
    bridge(first, "qlbcallback://newopen?url=" + site("/page/a.html"));
    idle();
    auto pushed = launchPage();
    first.reset();
    const auto web = pushed->webView();
    pushed.reset();
    web->navigate("qlbcallback://finishlogin", platform::web::NavigationType::Other);
    idle();
    expectTabsWithHomeSelected();
}

// Each address is either a tab-page command, finishlogin spelled "FinishLogin", or an empty name.
// None of them changes the root, the document or the stack, and none hands anything to the share
// client. The "FinishLogin" case shows that names are matched case-sensitively.
TEST_F(LaunchPageTest, TabPageCommandsAndUnknownNamesAreRefused) {
    const auto document = first->webView()->documentUrl();
    for (const std::string address : {"qlbcallback://gotomenu?page=1", "qlbcallback://setshareinfo?txt=x",
                                      "qlbcallback://exitapp", "qlbcallback://hidetab", "qlbcallback://FinishLogin",
                                      "qlbcallback://shareweixin?txt=x", "qlbcallback://"}) {
        SCOPED_TRACE(address);
        bridge(first, address);
        idle();
        EXPECT_FALSE(delegate()->tabBarController && platform::ui::Application::shared().keyWindow()->rootViewController() ==
                                                         delegate()->tabBarController);
        EXPECT_EQ(first->webView()->documentUrl(), document);
        EXPECT_EQ(nav()->viewControllers().size(), 1u);
    }
    EXPECT_TRUE(platform::social::ShareServiceClient::shared().handedShares().empty());
    EXPECT_TRUE(platform::social::ShareServiceClient::shared().cancelledAuths().empty());
}

// A link to siteOnLocalhost puts the document on a host outside the allow-list. The bridge then
// refuses finishlogin, logs it once, and the launch page stays visible. After
// showLocalPage("wifi") loads the offline page, the same command is accepted.
TEST_F(LaunchPageTest, UntrustedDocumentCannotUseTheBridgeButTheOfflinePageCan) {
    first->webView()->navigate(siteOnLocalhost("/page/x.html"), platform::web::NavigationType::LinkClicked);
    idle();
    ASSERT_EQ(first->webView()->documentUrl(), siteOnLocalhost("/page/x.html"));
    bridge(first, "qlbcallback://finishlogin");
    idle();
    EXPECT_EQ(logCount("bridge refused from untrusted page: finishlogin"), 1u);
    EXPECT_EQ(visible(), first);

    first->showLocalPage("wifi");
    idle();
    bridge(first, "qlbcallback://finishlogin");
    idle();
    expectTabsWithHomeSelected();
}

// With WeChat reported absent, wx_login shows a system alert and leaves no login pending. Once
// installed, a successful login carrying only a nickname is answered through wx_login_params. The
// argument is percent-escaped JSON in which each field not reported reads "(null)".
TEST_F(LaunchPageTest, LoginWithoutWeChatAlertsAndWithItAnswersThePage) {
    platform::social::WeChatLibrary::shared()->setInstalled(false);
    bridge(first, "qlbcallback://wx_login");
    idle();
    auto alert = platform::ui::Application::shared().topOverlay<platform::ui::SystemAlert>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "请先安装微信！");
    EXPECT_EQ(platform::social::ShareServiceClient::shared().pendingLoginCount(), 0u);

    platform::social::WeChatLibrary::shared()->setInstalled(true);
    bridge(first, "qlbcallback://wx_login");
    idle();
    // The test requires that the share client accepts this report before the page's answer is
    // checked.
    ASSERT_TRUE(platform::social::ShareServiceClient::shared().reportLogin(true, {{"nickname", "n"}}));
    idle();
    EXPECT_EQ(first->webView()->evaluatedScripts().back(),
              "javascript:wx_login_params(\"%7B%22nickname%22:%22n%22,%22openid%22:%22(null)%22,%22unionid%22:%22(null)%22,"
              "%22headimgurl%22:%22(null)%22%7D\")");
}

// From the offline page, refresherrorpage asks the server for /lead/ exactly once more and ends
// with the start address as the document.
TEST_F(LaunchPageTest, RefreshErrorPageLoadsTheStartAddressAgain) {
    const auto loads = server_->requestCount("/lead/");
    first->showLocalPage("wifi");
    idle();
    bridge(first, "qlbcallback://refresherrorpage");
    idle();
    EXPECT_EQ(server_->requestCount("/lead/"), loads + 1);
    EXPECT_EQ(first->webView()->documentUrl(), site("/lead/"));
}

// failLoad(-1009) shows the offline page, whose address starts with "file:". A link navigation is
// then begun without idle(). Pulling to refresh still requests /lead/ once, and the start address
// wins over the pending page.
TEST_F(LaunchPageTest, PullingOnTheOfflinePageLoadsTheStartAddressAlsoWhileAnotherLoadIsPending) {
    first->webView()->failLoad(-1009);
    idle();
    ASSERT_TRUE(first->webView()->documentUrl().value_or("").starts_with("file:"));
    const auto loads = server_->requestCount("/lead/");
    // A navigation has started; the offline page is still the document shown.
    first->webView()->navigate(site("/page/next.html"), platform::web::NavigationType::LinkClicked);
    first->refreshControl()->pull();
    idle();
    EXPECT_EQ(server_->requestCount("/lead/"), loads + 1);
    EXPECT_EQ(first->webView()->documentUrl(), site("/lead/"));
}

// Each case is a failure code, the network state and whether the offline page must show. Online,
// -999 and -1010 leave the document alone while -1009 shows the offline page. Offline, every
// listed code shows it.
TEST_F(LaunchPageTest, FailuresShowTheOfflinePageExceptCancelsAndBadRedirectsOnline) {
    struct Case {
        int code;
        bool online;
        bool offlinePage;
    };
    const Case cases[] = {{-999, true, false}, {-1010, true, false}, {-1009, true, true},
                          {-999, false, true}, {-1010, false, true}, {-1001, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.online ? " online" : " offline"));
        // Calling TearDown and SetUp by hand rebuilds the whole device for each case, so one
        // case's document and network state cannot carry into the next.
        TearDown();
        SetUp();
        // The shared watcher is started only if it is not already listening, so the simulated
        // report below reaches it.
        auto watcher = TVKReachabilityWatcher::sharedWatcher();
        if (!watcher->listening()) watcher->startListening();
        platform::device::SimulatedNetwork::report(c.online ? platform::device::NetworkStatus::ReachableViaWiFi
                                                            : platform::device::NetworkStatus::NotReachable);
        idle();
        first->webView()->failLoad(c.code);
        idle();
        EXPECT_EQ(first->webView()->documentUrl().value_or("").starts_with("file:"), c.offlinePage);
        // The launch page is never told the network status.
        for (const auto& script : first->webView()->evaluatedScripts()) EXPECT_FALSE(script.starts_with("javascript:SetNetwork"));
    }
}

}  // namespace
