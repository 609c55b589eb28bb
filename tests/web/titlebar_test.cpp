// The title bar of the tab pages: the items of every mode, the tab bar, and the
// back, close, account and share buttons.
#include "support/TestDevice.h"

#include "platform/ui/NavigationController.h"
#include "services/SiteAddress.h"

namespace {

using testsupport::TestDevice;
using Images = std::vector<std::string>;

// Fixture for the third tab's title bar; each test starts after the client has launched to its
// home page, and every page it pushes goes onto that tab's stack.
class TitleBarTest : public TestDevice {
protected:
    void SetUp() override {
        // The base setup runs first so the device exists before the launch; if home is missing,
        // the assert ends the test before any push.
        TestDevice::SetUp();
        home = launchToHome();
        ASSERT_TRUE(home);
    }

    std::shared_ptr<platform::ui::NavigationController> nav() const { return delegate()->navTabItems[2]; }
    bool tabBarHidden() const { return delegate()->tabBarController->tabBarHidden(); }

    // Pushes without animation and then idles, so the title items, the tab bar state and the page
    // load have settled before a test reads them.
    std::shared_ptr<QLBWebViewController> push(std::int32_t mode, const std::string& path = "/page/p.html") {
        auto page = QLBWebViewController::create();
        page->url = site(path);
        page->strTitle = "T";
        page->nTitlePos = mode;
        page->pareView = tabPage(2);
        nav()->push(page, false);
        idle();
        return page;
    }
    // A page of mode 2 that has followed one link, so its web view has history.
    std::shared_ptr<QLBWebViewController> pageWithHistory() {
        // The first document is the one a back press should return to; following a second link
        // gives the web view one history step.
        auto page = push(TitlePosBackShare, "/page/first.html");
        follow(page, site("/page/second.html"));
        idle();
        EXPECT_TRUE(page->webView()->canGoBack());
        return page;
    }

    std::shared_ptr<QLBWebViewController> home;
};

// Each case pushes a fresh page onto the root. Modes 5 and -1 have no named mode, so they get no
// title and no items; every mode still hides the system back button and the tab bar.
TEST_F(TitleBarTest, EveryModeShowsItsItems) {
    struct Case {
        std::int32_t mode;
        std::optional<std::string> title;
        Images left, right;
    };
    const std::vector<Case> cases = {
        {TitlePosTitle, "T", {}, {}},
        {TitlePosMyInfo, "T", {}, {"user.png"}},
        {TitlePosBackShare, "T", {"back.png"}, {"share.png"}},
        {TitlePosBack, "T", {"back.png"}, {}},
        {5, std::nullopt, {}, {}},
        {-1, std::nullopt, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto page = push(c.mode);
        EXPECT_EQ(page->navigationItem().title, c.title);
        EXPECT_EQ(leftItemImages(*page), c.left);
        EXPECT_EQ(rightItemImages(*page), c.right);
        EXPECT_TRUE(page->navigationItem().hidesBackButton);
        EXPECT_TRUE(tabBarHidden());
        // Popping to the root after each case keeps the stack at depth two for the next case and
        // checks that the tab bar comes back.
        nav()->popToRoot(false);
        idle();
        EXPECT_FALSE(tabBarHidden()) << "the tab root shows the tab bar again";
    }
    EXPECT_EQ(rightItemImages(*home), Images{"user.png"});
    EXPECT_EQ(leftItemImages(*home), Images{});
}

// The first press steps back in the web history and adds a close button beside back. Once the
// history is used up, the same press pops the page without animation.
TEST_F(TitleBarTest, BackStepsThroughHistoryFirstThenLeaves) {
    auto page = pageWithHistory();
    ASSERT_TRUE(pressLeftItem(*page, 0));
    idle();
    EXPECT_EQ(page->webView()->documentUrl(), site("/page/first.html"));
    EXPECT_EQ(leftItemImages(*page), (Images{"back.png", "close.png"}));
    EXPECT_EQ(nav()->viewControllers().size(), 2u);
    ASSERT_TRUE(pressLeftItem(*page, 0));
    idle();
    EXPECT_EQ(nav()->viewControllers().size(), 1u);
    EXPECT_FALSE(nav()->lastTransitionAnimated());
    EXPECT_FALSE(tabBarHidden());
}

TEST_F(TitleBarTest, StepBackReloadsOnceFinishedOnlyWhenRefreshParentIsOne) {
    // An empty value sends no bridge call at all. With parent 1, stepping back loads first.html
    // once and the reload adds one more, so a count of N before the press becomes N+2; otherwise
    // it becomes N+1. The flag is cleared either way.
    for (const std::string parent : {"1", "0", ""}) {
        SCOPED_TRACE(parent);
        auto page = pageWithHistory();
        if (!parent.empty()) bridge(page, "qlbcallback://refreshparent?parent=" + parent);
        idle();
        const auto loads = server_->requestCount("/page/first.html");
        ASSERT_TRUE(pressLeftItem(*page, 0));
        idle();
        EXPECT_EQ(server_->requestCount("/page/first.html"), loads + (parent == "1" ? 2u : 1u));
        EXPECT_FALSE(page->mbRefreshwhenfinish);
        nav()->popToRoot(false);
        idle();
    }
}

TEST_F(TitleBarTest, BackCallsThePageFunctionOnceTheHistoryIsUsedUp) {
    auto page = pageWithHistory();
    bridge(page, "qlbcallback://setcheckwhenreturn?webjs=app.leave");
    idle();
    ASSERT_TRUE(pressLeftItem(*page, 0));
    idle();
    EXPECT_EQ(page->webView()->documentUrl(), site("/page/first.html"));
    // With a leave function set and no history left, each press runs it and keeps the page. Two
    // presses check that this repeats instead of popping on the second.
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(pressLeftItem(*page, 0));
        idle();
        EXPECT_EQ(nav()->viewControllers().size(), 2u);
        EXPECT_EQ(page->webView()->evaluatedScripts().back(), "javascript:app.leave()");
    }
}

TEST_F(TitleBarTest, CloseReturnsToTheTabRootFromAnyDepth) {
    push(TitlePosBack, "/page/one.html");
    auto page = pageWithHistory();
    // The stack holds the root, one.html and the page with history; one back press is needed
    // before the close item exists at index 1.
    ASSERT_EQ(nav()->viewControllers().size(), 3u);
    ASSERT_TRUE(pressLeftItem(*page, 0));
    idle();
    ASSERT_EQ(leftItemImages(*page), (Images{"back.png", "close.png"}));
    ASSERT_TRUE(pressLeftItem(*page, 1));
    idle();
    EXPECT_EQ(nav()->viewControllers().size(), 1u);
    EXPECT_FALSE(tabBarHidden());
}

TEST_F(TitleBarTest, AccountButtonOpensTheAccountPageWithNoTabSelected) {
    ASSERT_TRUE(pressRightItem(*home, 0));
    idle();
    ASSERT_EQ(nav()->viewControllers().size(), 2u);
    // After the account button, tabPage(2) yields the account page, with home as its parent and no
    // tab selected; back returns the tab to home.
    auto account = tabPage(2);
    EXPECT_EQ(account->url, services::mobileSiteRoot() + "/home/account.html");
    EXPECT_EQ(account->strTitle, "我的账号");
    EXPECT_EQ(account->nTitlePos, TitlePosBack);
    EXPECT_EQ(account->pareView, home);
    EXPECT_EQ(delegate()->tabBarController->selectedIndex(), -1);
    EXPECT_TRUE(tabBarHidden());
    EXPECT_EQ(leftItemImages(*account), Images{"back.png"});
    ASSERT_TRUE(pressLeftItem(*account, 0));
    idle();
    EXPECT_EQ(tabPage(2), home);
    EXPECT_FALSE(tabBarHidden());
}

}  // namespace
