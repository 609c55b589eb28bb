// Navigation commands of the tab pages: newopen/opensecond, gotomenu, goBack,
// refreshparent, setcheckwhenreturn, hidetab and exitapp.
#include "support/TestDevice.h"

#include "platform/core/Log.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/ui/NavigationController.h"

namespace {

using testsupport::TestDevice;

class BridgeNavigationTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        home = launchToHome();
        ASSERT_TRUE(home);
    }

    std::shared_ptr<platform::ui::TabBarController> tabs() const { return delegate()->tabBarController; }
    // Counts the pages on tab 2's stack, where home is the root.
    std::size_t homeDepth() const { return delegate()->navTabItems[2]->viewControllers().size(); }

    // Opens a page of the test site from `from` and returns it once it has loaded.
    std::shared_ptr<QLBWebViewController> open(const std::shared_ptr<QLBWebViewController>& from, const std::string& path) {
        // Uses a full site address so the page loads from the test server. Home's tab is tab 2, so
        // tabPage(2) is the page just pushed.
        bridge(from, "qlbcallback://newopen?url=" + site(path) + "&share=1");
        idle();
        return tabPage(2);
    }

    std::shared_ptr<QLBWebViewController> home;
};

TEST_F(BridgeNavigationTest, NewOpenBuildsTheAddressFromTheValueOrThisPagesSchemeAndHost) {
    struct Case {
        std::string value;  // as sent, raw
        std::string expected;
    };
    const std::vector<Case> cases = {
        {site("/page/a.html"), site("/page/a.html")},
        {"%2Fproducts%2Findex.html", site("/products/index.html")},
        {"/page/b.html", site("/page/b.html")},
        {"http://", site("http://")},
        {"https://127.0.0.1/page/c.html", site("https://127.0.0.1/page/c.html")},
        {"HTTP://127.0.0.1/page/d.html", site("HTTP://127.0.0.1/page/d.html")},
        {"http://x", "http://x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        bridge(home, "qlbcallback://newopen?url=" + c.value);
        idle();
        ASSERT_EQ(homeDepth(), 2u);
        auto page = tabPage(2);
        EXPECT_EQ(page->url, c.expected);
        // Each opened page records home as its pareView and is not a home page.
        EXPECT_EQ(page->pareView, home);
        EXPECT_FALSE(page->mbHome);
        // Returning to the root before the next case makes the depth 2 again each time.
        delegate()->navTabItems[2]->popToRoot(false);
        idle();
    }
}

// A missing url, a cut-short multibyte escape and a lone % each open nothing and log one line
// apiece.
TEST_F(BridgeNavigationTest, NewOpenWithoutADecodableUrlOpensNoPage) {
    for (const std::string address : {"qlbcallback://newopen?title=x", "qlbcallback://newopen?url=%E5%95",
                                      "qlbcallback://newopen?url=%2Fa%"}) {
        SCOPED_TRACE(address);
        bridge(home, address);
        idle();
        EXPECT_EQ(homeDepth(), 1u);
    }
    EXPECT_EQ(logCount("newopen: no address to open"), 3u);
}

// share=0 gives back-only. Any other value, whether empty, missing or 00, gives back-and-share.
// The escaped %30 also gives back-only, which shows the value is decoded before it is compared.
TEST_F(BridgeNavigationTest, TitleModeFollowsShareAndBothCommandsOpenTheSamePage) {
    struct Case {
        std::string share;  // "" with a parameter, or "missing"
        std::int32_t mode;
    };
    const std::vector<Case> cases = {{"0", TitlePosBack}, {"1", TitlePosBackShare}, {"", TitlePosBackShare},
                                     {"missing", TitlePosBackShare}, {"00", TitlePosBackShare}, {"%30", TitlePosBack}};
    for (const auto& c : cases) {
        // newopen and opensecond get identical input, so any difference between them fails the
        // same expectations.
        for (const std::string command : {"newopen", "opensecond"}) {
            SCOPED_TRACE(command + " share=" + c.share);
            const std::string share = c.share == "missing" ? "" : "&share=" + c.share;
            bridge(home, "qlbcallback://" + command + "?url=" + site("/page/t.html") + "&title=%E5%95%86%E5%93%81" + share);
            idle();
            ASSERT_EQ(homeDepth(), 2u);
            auto page = tabPage(2);
            EXPECT_EQ(page->nTitlePos, c.mode);
            EXPECT_EQ(page->strTitle, "商品");
            EXPECT_EQ(page->url, site("/page/t.html"));
            EXPECT_EQ(page->webView()->documentUrl(), site("/page/t.html"));
            delegate()->navTabItems[2]->popToRoot(false);
            idle();
        }
    }
    // Without a title parameter, strTitle stays none.
    bridge(home, "qlbcallback://newopen?url=" + site("/page/t.html"));
    idle();
    EXPECT_EQ(tabPage(2)->strTitle, std::nullopt);
}

// Only the exact indices 0 to 4 select a tab. Out of range, leading zero, negative, space-led,
// empty and missing values leave none selected (-1). In page=1&page=9 the later 9 applies and is
// out of range. The bar is shown after every case.
TEST_F(BridgeNavigationTest, GotoMenuSelectsOnlyExactIndicesAndAlwaysShowsTheTabBar) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"page=0", 0}, {"page=1", 1}, {"page=3", 3}, {"page=4", 4}, {"page=2", 2},  {"page=5", -1},
        {"page=02", -1}, {"page=-1", -1}, {"page=%201", -1}, {"page=", -1}, {"", -1}, {"page=1&page=9", -1},
    };
    for (const auto& [params, index] : cases) {
        SCOPED_TRACE(params);
        // Hiding the bar and selecting tab 2 first makes both effects of the command visible.
        tabs()->setTabBarHidden(true);
        tabs()->setSelectedIndex(2);
        bridge(home, "qlbcallback://gotomenu?" + params);
        idle();
        EXPECT_EQ(tabs()->selectedIndex(), index);
        EXPECT_FALSE(tabs()->tabBarHidden());
    }
}

TEST_F(BridgeNavigationTest, GotoMenuShowsTheTabBarAfterTheChosenTabsOpenedPageAppears) {
    // The chosen tab's top page is an opened page, which hides the bar when it
    // appears; the command shows the bar after selecting, so the bar is shown.
    tabs()->tapTab(0);
    idle();
    bridge(tabPage(0), "qlbcallback://newopen?url=%2Fproducts%2Findex.html&title=T");
    idle();
    ASSERT_FALSE(tabPage(0)->mbHome);
    tabs()->tapTab(2);
    idle();
    bridge(home, "qlbcallback://gotomenu?page=0");
    idle();
    EXPECT_EQ(tabs()->selectedIndex(), 0);
    EXPECT_EQ(visible(), tabPage(0));
    EXPECT_FALSE(tabs()->tabBarHidden());
    // A later change of screen settles the bar again by the page shown.
    bridge(tabPage(0), "qlbcallback://newopen?url=%2Fpage%2Fa.html");
    idle();
    EXPECT_TRUE(tabs()->tabBarHidden());
}

// Selecting tab 1 reloads its top page at its start address, which shows up as more requests for
// that path.
TEST_F(BridgeNavigationTest, GotoMenuReloadsTheTopPageOfTheChosenTabAtItsStartAddress) {
    auto shop = tabPage(1);
    ASSERT_TRUE(shop);
    const auto before = server_->requestCount("/products/index.html");
    bridge(home, "qlbcallback://gotomenu?page=1");
    idle();
    EXPECT_EQ(tabs()->selectedIndex(), 1);
    EXPECT_GT(server_->requestCount("/products/index.html"), before);
}

// From c, refresh walks up the opener chain, so b, a and home each load exactly once more while c
// does not. Then c is popped, leaving b on top.
TEST_F(BridgeNavigationTest, GoBackWithRefreshReloadsTheWholeOpenerChainThenPops) {
    auto a = open(home, "/page/a.html");
    auto b = open(a, "/page/b.html");
    auto c = open(b, "/page/c.html");
    ASSERT_EQ(homeDepth(), 4u);
    const auto homeLoads = server_->requestCount("/home/index.html");
    const auto aLoads = server_->requestCount("/page/a.html");
    const auto bLoads = server_->requestCount("/page/b.html");
    const auto cLoads = server_->requestCount("/page/c.html");
    bridge(c, "qlbcallback://goBack?refresh=1");
    idle();
    EXPECT_EQ(homeDepth(), 3u);
    EXPECT_EQ(tabPage(2), b);
    EXPECT_EQ(server_->requestCount("/page/b.html"), bLoads + 1);
    EXPECT_EQ(server_->requestCount("/page/a.html"), aLoads + 1);
    EXPECT_EQ(server_->requestCount("/home/index.html"), homeLoads + 1);
    EXPECT_EQ(server_->requestCount("/page/c.html"), cLoads);
}

// The two goBack calls pop b and then a, and neither reloads the page below.
TEST_F(BridgeNavigationTest, GoBackWithoutRefreshOnlyPops) {
    auto a = open(home, "/page/a.html");
    auto b = open(a, "/page/b.html");
    const auto aLoads = server_->requestCount("/page/a.html");
    const auto homeLoads = server_->requestCount("/home/index.html");
    for (const std::string params : {"", "?refresh=0"}) {
        bridge(tabPage(2), "qlbcallback://goBack" + params);
        idle();
    }
    EXPECT_EQ(homeDepth(), 1u);
    EXPECT_EQ(server_->requestCount("/page/a.html"), aLoads);
    EXPECT_EQ(server_->requestCount("/home/index.html"), homeLoads);
}

// parent is stored as text on the page, and only 1 walks the chain. On home, which has no opener,
// nothing loads. A missing parameter clears the value to none. From b, 1 reloads a and home but
// pops nothing, so the depth stays 3.
TEST_F(BridgeNavigationTest, RefreshParentStoresTheValueAndWalksOnlyForOne) {
    const auto homeLoads = server_->requestCount("/home/index.html");
    bridge(home, "qlbcallback://refreshparent?parent=1");
    idle();
    EXPECT_EQ(home->strRefreshpare, "1");
    EXPECT_EQ(server_->requestCount("/home/index.html"), homeLoads);

    auto a = open(home, "/page/a.html");
    auto b = open(a, "/page/b.html");
    const auto aLoads = server_->requestCount("/page/a.html");
    bridge(b, "qlbcallback://refreshparent?parent=0");
    idle();
    EXPECT_EQ(b->strRefreshpare, "0");
    EXPECT_EQ(server_->requestCount("/page/a.html"), aLoads);
    bridge(b, "qlbcallback://refreshparent");
    idle();
    EXPECT_EQ(b->strRefreshpare, std::nullopt);
    bridge(b, "qlbcallback://refreshparent?parent=1");
    idle();
    EXPECT_EQ(server_->requestCount("/page/a.html"), aLoads + 1);
    EXPECT_EQ(server_->requestCount("/home/index.html"), homeLoads + 1);
    EXPECT_EQ(homeDepth(), 3u);
}

// The flag is set every time. A webjs value is kept only when it is dot-separated names of
// letters, digits, _ or $, none starting with a digit and none empty. Any other value stores none.
TEST_F(BridgeNavigationTest, SetCheckWhenReturnKeepsOnlyScriptNames) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"webjs=goHome", "goHome"},
        {"webjs=app.back_1", "app.back_1"},
        {"webjs=$q._x9", "$q._x9"},
        {"webjs=alert(1)", std::nullopt},
        {"webjs=alert%281%29", std::nullopt},
        {"webjs=1abc", std::nullopt},
        {"webjs=a..b", std::nullopt},
        {"webjs=a.", std::nullopt},
        {"webjs=", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [params, stored] : cases) {
        SCOPED_TRACE(params);
        // A fresh page for each case makes the flag start false.
        auto page = open(home, "/page/check.html");
        ASSERT_FALSE(page->mbChechWhenreturn);
        bridge(page, "qlbcallback://setcheckwhenreturn?" + params);
        idle();
        EXPECT_TRUE(page->mbChechWhenreturn);
        EXPECT_EQ(page->mstrRunjsWhenreturn, stored);
        delegate()->navTabItems[2]->popToRoot(false);
        idle();
    }
}

TEST_F(BridgeNavigationTest, HideTabHidesTheTabBar) {
    ASSERT_FALSE(tabs()->tabBarHidden());
    bridge(home, "qlbcallback://hidetab");
    idle();
    EXPECT_TRUE(tabs()->tabBarHidden());
}

// Only the web view is kept, and exitapp is sent straight to it. After the timer, the page must be
// gone, one auth must be cancelled for target 22 (the shareweixin target), and the launch page at
// /lead/ must be shown.
TEST_F(BridgeNavigationTest, ExitAppLogsOutOfWeChatAndShowsTheLaunchPage) {
    auto page = open(home, "/page/a.html");
    // Only the page set holds the page: the command replaces that set from inside the page's own call.
    const auto web = page->webView();
    std::weak_ptr<QLBWebViewController> weak = page;
    page.reset();
    home.reset();
    web->navigate("qlbcallback://exitapp", platform::web::NavigationType::Other);
    idle();
    advance(2.0);  // the refresh control's title reset holds the page for a second
    idle();
    EXPECT_TRUE(weak.expired());
    const auto cancelled = platform::social::ShareServiceClient::shared().cancelledAuths();
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled.front(), 22);
    ASSERT_TRUE(launchPage());
    EXPECT_EQ(visible(), launchPage());
    EXPECT_EQ(launchPage()->url, site("/lead/"));
}

// Direction 1 lowers the index by one, stopping at 0. Direction 2 raises it, stopping at 4. With
// no tab selected, 2 selects tab 0 and 1 leaves none. Directions 4 and 8 change nothing.
TEST_F(BridgeNavigationTest, SwipesStepThroughTheTabsWithinTheirEnds) {
    struct Case {
        const char* name;
        int selected;  // -1: no tab selected
        int direction;
        int expected;
    };
    const Case cases[] = {
        {"right from 2", 2, 1, 1}, {"right from 0", 0, 1, 0}, {"left from 2", 2, 2, 3},
        {"left from 4", 4, 2, 4},  {"left from none", -1, 2, 0}, {"right from none", -1, 1, -1},
        {"up", 2, 4, 2},           {"down", 2, 8, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Selecting tab 2 first gives every case the same starting point before its own selection
        // is set.
        tabs()->setSelectedIndex(2);
        tabs()->setSelectedIndex(c.selected);
        idle();
        home->respondsToSwipeGesture(c.direction);
        idle();
        EXPECT_EQ(tabs()->selectedIndex(), c.expected);
    }
}

// open pushes without animation and goBack pops with animation. handleBack pops without animation.
TEST_F(BridgeNavigationTest, OpenedPagesArePushedWithoutAnimationAndGoBackPopsAnimated) {
    auto page = open(home, "/page/a.html");
    EXPECT_FALSE(delegate()->navTabItems[2]->lastTransitionAnimated());
    bridge(page, "qlbcallback://goBack");
    idle();
    EXPECT_EQ(homeDepth(), 1u);
    EXPECT_TRUE(delegate()->navTabItems[2]->lastTransitionAnimated());
    page = open(home, "/page/b.html");
    page->handleBack();
    idle();
    EXPECT_EQ(homeDepth(), 1u);
    EXPECT_FALSE(delegate()->navTabItems[2]->lastTransitionAnimated());
}

// Every navigation type other than a followed link loads its address directly. The url field stays
// at the start address, and each path is requested once.
TEST_F(BridgeNavigationTest, NavigationsOtherThanFollowedLinksPassTheGateWithUrlUnchanged) {
    using platform::web::NavigationType;
    const auto start = home->url;
    for (const auto type : {NavigationType::FormSubmitted, NavigationType::BackForward, NavigationType::Reload,
                            NavigationType::FormResubmitted, NavigationType::Other}) {
        SCOPED_TRACE(static_cast<int>(type));
        const auto path = "/page/type" + std::to_string(static_cast<int>(type)) + ".html";
        home->webView()->navigate(site(path), type);
        idle();
        EXPECT_EQ(home->webView()->documentUrl(), site(path));
        EXPECT_EQ(home->url, start);
        EXPECT_EQ(server_->requestCount(path), 1u);
    }
}

// After the failed load an error page from a file: address is shown. refresherrorpage loads home's
// start address again and sets the share title back to its default.
TEST_F(BridgeNavigationTest, RefreshErrorPageLoadsTheStartAddressAndResetsShareInfo) {
    home->webView()->failLoad(-1009);
    idle();
    ASSERT_TRUE(home->webView()->documentUrl().value_or("").starts_with("file:"));
    // A title set by the page makes the reset observable.
    home->strShareTitle = "set by the page";
    const auto loads = server_->requestCount("/home/index.html");
    bridge(home, "qlbcallback://refresherrorpage");
    idle();
    EXPECT_EQ(server_->requestCount("/home/index.html"), loads + 1);
    EXPECT_EQ(home->webView()->documentUrl(), site("/home/index.html"));
    EXPECT_EQ(home->strShareTitle, "Pandori");
}

}  // namespace
