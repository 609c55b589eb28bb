// The page container: escaped start addresses, failures and the offline page,
// pull to refresh, SetNetwork, the refresh title and the progress bar's fades.
#include <algorithm>
#include <fstream>

#include "platform/core/NotificationCenter.h"
#include "platform/core/Text.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Application.h"
#include "services/TVKReachabilityWatcher.h"
#include "support/TestDevice.h"

namespace {

using platform::device::DeviceInfo;
using platform::device::NetworkStatus;
using platform::device::SimulatedNetwork;
using testsupport::TestDevice;

// kIdleTitle is what the refresh control shows at rest. A pull switches it to kBusyTitle, and it
// goes back to kIdleTitle one second after the load finishes.
constexpr const char* kIdleTitle = "下拉开始刷新";
constexpr const char* kBusyTitle = "加载中，请稍候...";

// Every helper ends with idle(), which runs pending loads and callbacks. The checks that follow a
// helper therefore see only finished work.
class ContainerTest : public TestDevice {
protected:
    // The client on the tabs, every load done; the home tab is shown.
    std::shared_ptr<QLBWebViewController> startOnHome() {
        // launch() starts the client on its tabs, and idle() lets every launch load complete
        // before the home page is handed back.
        launch();
        idle();
        // Index 2 is the home tab. The other tests push onto navTabItems[2] and tap tab 2 to come
        // back to it.
        return tabPage(2);
    }

    // A page opened on the home tab with `address` as its start address.
    std::shared_ptr<QLBWebViewController> openOnHome(const std::string& address) {
        // The page is created bare and pushed without animation onto the home tab. Pushing builds
        // its view, and building the view is when its start address gets escaped.
        auto page = QLBWebViewController::create();
        page->url = address;
        delegate()->navTabItems[2]->push(page, false);
        idle();
        return page;
    }

    // Both the main document and the current document must be the same file: address. A site page
    // fails the file: test, so it never counts as the offline page.
    static bool showsOfflinePage(const std::shared_ptr<QLBWebViewController>& page) {
        const auto shown = page->webView()->mainDocumentUrl().value_or("");
        return shown.starts_with("file:") && page->webView()->documentUrl() == shown;
    }

    // Keeps only the scripts this page's web view evaluated that start with the SetNetwork call,
    // in evaluation order. Tests use the list to count calls per page and to read the last
    // argument.
    static std::vector<std::string> setNetworkCalls(const std::shared_ptr<QLBWebViewController>& page) {
        std::vector<std::string> calls;
        for (const auto& script : page->webView()->evaluatedScripts())
            if (script.starts_with("javascript:SetNetwork(")) calls.push_back(script);
        return calls;
    }

    // Precondition: the watcher must already be listening, or the simulated report would reach
    // nobody. idle() then lets the notification reach every observing page.
    void listenAndReport(NetworkStatus status) {
        // The launch's activation made the watcher listen.
        ASSERT_TRUE(TVKReachabilityWatcher::sharedWatcher()->listening());
        SimulatedNetwork::report(status);
        idle();
    }
};

// Each case pairs a raw path with its expected form. Escaping runs exactly once: an existing %20
// becomes %2520, '#' becomes %23, '?', '&', '=' and '+' stay, and the unreserved marks are left
// alone.
TEST_F(ContainerTest, StartAddressesAreEscapedOnceWhenTheViewIsBuilt) {
    struct Case {
        const char* path;
        const char* escaped;
    };
    const Case cases[] = {
        {"/page/a b.html", "/page/a%20b.html"},
        {"/page/商品.html", "/page/%E5%95%86%E5%93%81.html"},
        {"/page/a%20b.html", "/page/a%2520b.html"},
        {"/page/x.html?q=1&r=a+b#top", "/page/x.html?q=1&r=a+b%23top"},
        {"/page/-_.!~*'()ok.html", "/page/-_.!~*'()ok.html"},
    };
    startOnHome();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto page = openOnHome(site(c.path));
        // Both the stored url and the loaded main document carry the escaped form, and the load
        // must not fall back to the offline page.
        EXPECT_EQ(page->url, site(c.escaped));
        EXPECT_EQ(page->webView()->mainDocumentUrl(), site(c.escaped));
        EXPECT_FALSE(showsOfflinePage(page));
    }
}

// Compare this with the escaping test above. An address assigned after the view exists is not
// escaped again on refresh.
TEST_F(ContainerTest, AnAddressSetByTabSelectionIsLoadedUnchanged) {
    auto home = startOnHome();
    auto page = openOnHome(site("/page/opened.html"));
    // Tab selection sets the start address; it goes out as it stands.
    page->url = site("/page/a%20b.html");
    page->refreshPage();
    idle();
    EXPECT_EQ(page->url, site("/page/a%20b.html"));
    EXPECT_EQ(page->webView()->mainDocumentUrl(), site("/page/a%20b.html"));
    // Exactly one request for the literal %20 path shows that it went out unchanged, not as %2520.
    EXPECT_EQ(server_->requestCount("/page/a%20b.html"), 1u);
}

// The page is never pushed, so refreshPage is what builds its view. The build escapes the space,
// so the document loaded is the %20 form.
TEST_F(ContainerTest, RefreshBeforeTheViewIsBuiltLoadsTheAddressTheBuildEscaped) {
    startOnHome();
    auto page = QLBWebViewController::create();
    page->url = site("/page/a b.html");
    page->refreshPage();
    idle();
    EXPECT_EQ(page->url, site("/page/a%20b.html"));
    EXPECT_EQ(page->webView()->documentUrl(), site("/page/a%20b.html"));
    EXPECT_FALSE(showsOfflinePage(page));
}

// Each case is a failure code, whether the network counts as reachable, and whether the offline
// page should show. While online, two codes leave the page alone. While offline, every code shows
// the offline page.
TEST_F(ContainerTest, FailuresShowTheOfflinePageExceptCancelsAndBadRedirectsOnline) {
    struct Case {
        int code;
        bool online;
        bool offlinePage;
    };
    const Case cases[] = {
        {-999, true, false}, {-1010, true, false}, {-1009, true, true}, {-1001, true, true},
        {-1004, true, true}, {-999, false, true},  {-1010, false, true}, {-1009, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.online ? " online" : " offline"));
        // TearDown then SetUp gives each case a fresh device. A NotReachable report from one case
        // cannot then carry over into the next.
        TearDown();
        SetUp();
        auto home = startOnHome();
        // Offline cases report NotReachable before the failure, so the container already sees the
        // network as down when it handles the error.
        if (!c.online) listenAndReport(NetworkStatus::NotReachable);
        home->webView()->failLoad(c.code);
        idle();
        EXPECT_EQ(showsOfflinePage(home), c.offlinePage);
        if (!c.offlinePage) {
            // When the page stays, its document must still be the home document loaded at launch.
            EXPECT_EQ(home->webView()->documentUrl(), site("/home/index.html"));
        }
    }
}

TEST_F(ContainerTest, APageCannotLoadALocalFileOnlyTheContainerShowsItsOfflinePage) {
    using platform::web::NavigationType;
    struct Case {
        const char* name;
        bool frame;
        NavigationType type;
        bool viaRedirect;   // a site page that redirects to the file
        bool offlinePage;   // the failure the page sees (online, a bad redirect leaves the page)
    };
    const Case cases[] = {
        {"main frame", false, NavigationType::Other, false, true},
        {"form", false, NavigationType::FormSubmitted, false, true},
        {"frame", true, NavigationType::Other, false, true},
        {"redirect", false, NavigationType::Other, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto home = startOnHome();
        // A real local file holding a known marker. The test can then check that the marker never
        // reaches the page, whichever route the navigation takes.
        const auto secret = dataDir() / "local-secret.html";
        std::ofstream(secret) << "local secret";
        ASSERT_TRUE(std::filesystem::exists(secret));
        const std::string fileUrl = "file://" + secret.string();
        testsupport::Reply redirect;
        redirect.status = 302;
        redirect.headers = {{"Location", fileUrl}};
        // The route answers with a 302 to the file address, which the redirect case needs.
        server_->route("/page/to-file.html", redirect);
        const std::string target = c.viaRedirect ? site("/page/to-file.html") : fileUrl;
        // The frame case loads through loadFrame. The other cases navigate the main frame with the
        // case's navigation type.
        if (c.frame) home->webView()->loadFrame(target);
        else home->webView()->navigate(target, c.type);
        idle();
        EXPECT_EQ(showsOfflinePage(home), c.offlinePage);
        // In every case the document is not the local file and the marker is absent from its body.
        // Only the container's own offline page, itself a file: address, may show.
        EXPECT_NE(home->webView()->documentUrl(), fileUrl);
        EXPECT_EQ(home->webView()->documentBody().find("local secret"), std::string::npos);
    }
}

// Each case writes a wifi.html file into a fresh bundle, once as valid UTF-8 bytes and once as
// non-UTF-8 bytes. A failure then makes the container show that file.
TEST_F(ContainerTest, TheOfflinePageIsShownAsUtf8TextOrEmptyWhenItIsNot) {
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-8", "<p>\xE7\xBD\x91\xE7\xBB\x9C</p>"},
        {"Latin-1", "<p>r\xE9seau</p>"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        auto home = startOnHome();
        const auto bundleDir = dataDir() / "bundle";
        std::filesystem::create_directories(bundleDir);
        std::ofstream(bundleDir / "wifi.html", std::ios::binary) << bytes;
        // Replacing the main bundle after launch makes the next offline page come from this
        // directory.
        platform::store::Bundle::setMain(platform::store::Bundle(bundleDir));
        home->webView()->failLoad(-1009);
        idle();
        EXPECT_EQ(home->webView()->documentUrl(), platform::store::Bundle::main().bundleUrl());
        // The body equals the file's bytes only when they are valid UTF-8. Otherwise the offline
        // page shows an empty body.
        EXPECT_EQ(home->webView()->documentBody(), platform::isValidUtf8(bytes) ? bytes : "");
    }
}

// netstatus is still false because no report has been made, yet a cancelled load leaves the page.
// Only an actual NotReachable report turns a cancel into the offline page.
TEST_F(ContainerTest, BeforeAnyReportACancelledLoadLeavesThePage) {
    auto home = startOnHome();
    ASSERT_FALSE(TVKReachabilityWatcher::sharedWatcher()->netstatus());
    home->webView()->failLoad(-999);
    idle();
    EXPECT_FALSE(showsOfflinePage(home));
}

// A pull on the offline page loads the start address again. That costs one more request for the
// home document, and the share title returns to its default.
TEST_F(ContainerTest, PullingOnTheOfflinePageLoadsTheAddressAndResetsShareInfo) {
    auto home = startOnHome();
    home->webView()->failLoad(-1009);
    idle();
    ASSERT_TRUE(showsOfflinePage(home));
    home->strShareTitle = "from the page";
    const auto before = server_->requestCount("/home/index.html");

    home->refreshControl()->pull();
    idle();

    EXPECT_EQ(home->webView()->documentUrl(), site("/home/index.html"));
    EXPECT_EQ(home->strShareTitle, "Pandori");
    EXPECT_EQ(server_->requestCount("/home/index.html"), before + 1);
}

// On a site page, a pull reloads the current document rather than the start address, and it leaves
// the page's share title alone.
TEST_F(ContainerTest, PullingOnASitePageReloadsTheDocumentAndKeepsShareInfo) {
    auto home = startOnHome();
    home->webView()->navigate(site("/page/inner.html"), platform::web::NavigationType::LinkClicked);
    idle();
    home->strShareTitle = "from the page";

    home->refreshControl()->pull();
    idle();

    EXPECT_EQ(home->webView()->documentUrl(), site("/page/inner.html"));
    // Two requests are expected: the link navigation and the reload.
    EXPECT_EQ(server_->requestCount("/page/inner.html"), 2u);
    EXPECT_EQ(home->strShareTitle, "from the page");
}

// Setting the system version before launch stops the refresh control from being built, so the
// fallback pull view handles the gesture.
TEST_F(ContainerTest, WithoutRefreshControlThePullViewReloadsAndIsToldWhenDone) {
    // Systems before 6 have no refresh control.
    DeviceInfo::current().systemVersion = "5.1.1";
    auto home = startOnHome();
    EXPECT_FALSE(home->refreshControl());
    auto pull = home->pullToRefreshView();
    ASSERT_TRUE(pull);
    const auto before = server_->requestCount("/home/index.html");
    pull->pull();
    // loading turns true at once on pull, before any load has run. It turns false only after the
    // load completes.
    EXPECT_TRUE(pull->loading());
    idle();
    EXPECT_FALSE(pull->loading());
    EXPECT_EQ(server_->requestCount("/home/index.html"), before + 1);
}

// advance(1.0) lets the title settle after the launch's own load. The checks at 0.9 s and 1.1 s
// after the load ends then bracket the one-second reset.
TEST_F(ContainerTest, TheRefreshTitleReturnsOneSecondAfterTheLoadFinishes) {
    auto home = startOnHome();
    advance(1.0);
    auto control = home->refreshControl();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->title(), kIdleTitle);

    control->pull();
    EXPECT_EQ(control->title(), kBusyTitle);
    EXPECT_TRUE(control->refreshing());
    idle();
    EXPECT_FALSE(control->refreshing());
    advance(0.9);
    EXPECT_EQ(control->title(), kBusyTitle);
    advance(0.2);
    EXPECT_EQ(control->title(), kIdleTitle);
}

// The framed page plus two frames make three loads, with one call each. No report has arrived yet,
// so no call carries any of the three status arguments.
TEST_F(ContainerTest, SetNetworkRunsOncePerFrameWithAPlaceholderBeforeTheFirstReport) {
    auto home = startOnHome();
    auto page = openOnHome(site("/page/framed.html"));
    ASSERT_TRUE(page->webView()->loadFrame(site("/page/frame1.html")));
    ASSERT_TRUE(page->webView()->loadFrame(site("/page/frame2.html")));
    idle();
    const auto calls = setNetworkCalls(page);
    // Exactly three calls means the main frame and each of the two frames run SetNetwork exactly
    // once.
    ASSERT_EQ(calls.size(), 3u);
    for (const auto& call : calls) {
        EXPECT_NE(call, "javascript:SetNetwork(\"0\")");
        EXPECT_NE(call, "javascript:SetNetwork(\"1\")");
        EXPECT_NE(call, "javascript:SetNetwork(\"2\")");
    }
}

// The built pages are home, a tab shown once and then hidden, and a pushed page. Tab 4 is never
// shown. One WWAN report must add exactly one call with "1" to each built page.
TEST_F(ContainerTest, EveryBuiltPageGetsEachWatcherReportOnce) {
    auto home = startOnHome();
    delegate()->tabBarController->tapTab(0);
    idle();
    auto hiddenTab = tabPage(0);
    delegate()->tabBarController->tapTab(2);
    idle();
    auto opened = openOnHome(site("/page/top.html"));
    auto neverShown = tabPage(4);
    std::vector<std::shared_ptr<QLBWebViewController>> built{home, hiddenTab, opened};
    std::vector<std::size_t> before;
    for (const auto& page : built) before.push_back(setNetworkCalls(page).size());
    // Home's web view answers "ok" to this script, and the container logs that reply as
    // SetNetwork=ok.
    home->webView()->answerScript("javascript:SetNetwork(\"1\")", "ok");

    listenAndReport(NetworkStatus::ReachableViaWWAN);

    for (std::size_t i = 0; i < built.size(); ++i) {
        SCOPED_TRACE(i);
        const auto calls = setNetworkCalls(built[i]);
        ASSERT_EQ(calls.size(), before[i] + 1);
        EXPECT_EQ(calls.back(), "javascript:SetNetwork(\"1\")");
    }
    // A report does not force a view to be built for a page that was never shown.
    EXPECT_FALSE(neverShown->isViewLoaded());
    EXPECT_TRUE(logged("SetNetwork=ok"));
}

TEST_F(ContainerTest, APoppedAndReleasedPageStopsObservingTheWatcher) {
    auto home = startOnHome();
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto observers = center.observerCount(kNetworkReachabilityChangedNotificationToWebView);
    // The weak_ptr watches for the page's release without keeping it alive.
    std::weak_ptr<QLBWebViewController> gone;
    {
        auto opened = openOnHome(site("/page/top.html"));
        ASSERT_EQ(center.observerCount(kNetworkReachabilityChangedNotificationToWebView), observers + 1);
        gone = opened;
        // The pop happens inside the block, so the last strong reference in the test goes away
        // when the block ends.
        delegate()->navTabItems[2]->pop(false);
    }
    // The progress bar's fade and the refresh title's reset hold the page until they have run.
    advance(2.0);
    idle();
    ASSERT_TRUE(gone.expired());
    // Once the page is released, the observer count is back to its baseline, and a later report
    // still reaches home exactly once.
    ASSERT_EQ(center.observerCount(kNetworkReachabilityChangedNotificationToWebView), observers);
    const auto homeCalls = setNetworkCalls(home).size();
    listenAndReport(NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(setNetworkCalls(home).size(), homeCalls + 1);
}

TEST_F(ContainerTest, TheProgressBarFadesOnTheClock) {
    auto home = startOnHome();
    advance(2.0);
    auto bar = home->progressView();
    auto tracker = home->progressProxy();
    auto& statusBar = platform::ui::Application::shared().statusBar();

    // Reporting 0 starts a load. The indicator turns on, the bar sits at 0, and it fades in over
    // 0.27 s to full alpha.
    tracker->report(0.0f);
    EXPECT_TRUE(statusBar.networkActivityIndicator);
    EXPECT_EQ(bar->progress(), 0.0f);
    advance(0.27);
    EXPECT_NEAR(bar->alpha(), 1.0, 1e-6);
    for (float p : {0.1f, 0.5f, 0.9f}) {
        tracker->report(p);
        EXPECT_EQ(bar->progress(), p);
        EXPECT_TRUE(statusBar.networkActivityIndicator);
    }

    // Reporting 1.0 ends the load and turns the indicator off.
    tracker->report(1.0f);
    EXPECT_FALSE(statusBar.networkActivityIndicator);
    EXPECT_EQ(bar->progress(), 1.0f);
    // The fade-out waits 1 - 0.9 seconds, then takes 0.27 seconds.
    advance(0.09);
    EXPECT_NEAR(bar->alpha(), 1.0, 1e-6);
    // The 0.1 s wait is over after 0.09 + 0.01. Another 0.135 is half the 0.27 s fade, so alpha is
    // about 0.5.
    advance(0.01 + 0.135);
    EXPECT_NEAR(bar->alpha(), 0.5, 0.02);
    // 0.09 + 0.145 + 0.2 = 0.435 s, which is past 0.1 + 0.27 = 0.37 s, so the fade is complete.
    advance(0.2);
    EXPECT_NEAR(bar->alpha(), 0.0, 1e-6);

    // The next load fades it in again from nothing.
    tracker->report(0.0f);
    EXPECT_NEAR(bar->alpha(), 0.0, 1e-6);
    // 0.135 s is half the 0.27 s fade-in, so alpha is about 0.5.
    advance(0.135);
    EXPECT_NEAR(bar->alpha(), 0.5, 0.02);
}

TEST_F(ContainerTest, TheOfflinePageCompletesTheProgressOnlyOnceItHasLoaded) {
    auto home = startOnHome();
    auto& statusBar = platform::ui::Application::shared().statusBar();
    // Without idle(), this inspects the bar while the offline page is still loading.
    home->webView()->failLoad(-1009);
    // The offline page is under way: the bar has started, not finished.
    EXPECT_FLOAT_EQ(home->progressView()->progress(), 0.1f);
    EXPECT_TRUE(statusBar.networkActivityIndicator);
    idle();
    EXPECT_TRUE(showsOfflinePage(home));
    // After idle() the offline page has committed, and only then does the bar reach 1.0 and the
    // indicator turn off.
    EXPECT_FLOAT_EQ(home->progressView()->progress(), 1.0f);
    EXPECT_FALSE(statusBar.networkActivityIndicator);

    // A load started before the offline page committed wins over it.
    home->webView()->failLoad(-1009);
    home->webView()->navigate(site("/page/after.html"), platform::web::NavigationType::Other);
    idle();
    EXPECT_EQ(home->webView()->documentUrl(), site("/page/after.html"));
}

// From 7.0 on, the bar sits at y 64 with height 10 and a vertical scale of 1.5. On 6.1 it sits at
// y 0 with height 60 and scale 1. The frame always runs 10 points past each screen edge, hence x
// -10 and width screen + 20.
TEST_F(ContainerTest, TheProgressBarFrameFollowsTheSystemVersion) {
    struct Case {
        const char* version;
        double y, height, scaleY;
    };
    const Case cases[] = {{"6.1", 0, 60, 1.0}, {"7.0", 64, 10, 1.5}, {"8.1.2", 64, 10, 1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        TearDown();
        SetUp();
        DeviceInfo::current().systemVersion = c.version;
        auto bar = startOnHome()->progressView();
        const auto frame = bar->frame();
        EXPECT_EQ(frame.x, -10);
        EXPECT_EQ(frame.y, c.y);
        EXPECT_EQ(frame.w, DeviceInfo::current().screenWidth + 20);
        EXPECT_EQ(frame.h, c.height);
        EXPECT_EQ(bar->scaleX, 1.0);
        EXPECT_EQ(bar->scaleY, c.scaleY);
        EXPECT_EQ(bar->style, 1);
    }
}

}  // namespace
