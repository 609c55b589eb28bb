// The two page sets and tab selection: what each set holds, how a selected
// tab's top page is pointed back at the tab's start address, and what is left alone.
#include "support/TestDevice.h"

#include "platform/device/DeviceInfo.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"

namespace {

using platform::device::DeviceInfo;
using testsupport::TestDevice;
namespace ui = platform::ui;

// One expected tab: the page's title and start path, the tab image and title, and the page's title
// position.
struct TabRow {
    const char* title;
    const char* path;
    const char* image;
    const char* tabTitle;
    std::int32_t titlePos;
};

// Listed in tab order. Index 2, the home tab, is selected at launch and is the only one with
// TitlePosMyInfo.
constexpr TabRow kTabs[] = {
    {"我的微店", "/user/index.html", "tabbar_shop.png", "微店", TitlePosTitle},
    {"货源市场", "/products/index.html", "tabbar_goods.png", "货源", TitlePosTitle},
    {"Pandori", "/home/index.html", "tabbar_home.png", "首页", TitlePosMyInfo},
    {"微商学院", "/news/index.html", "tabbar_study.png", "学习", TitlePosTitle},
    {"微店推广", "/share/index.html", "tabbar_share.png", "推广", TitlePosTitle},
};

// A screen that is not a page container, such as the settings screen.
class PlainScreen : public ui::ViewController {};

class PageSetsTest : public TestDevice {
protected:
    // Opens `count` pages on top of the tab's stack, each showing its own address.
    std::vector<std::shared_ptr<QLBWebViewController>> openPages(int tab, int count) {
        std::vector<std::shared_ptr<QLBWebViewController>> pages;
        for (int i = 0; i < count; ++i) {
            auto page = QLBWebViewController::create();
            page->url = site("/page/opened" + std::to_string(i) + ".html");
            // Pushed without animation so the stack changes at once.
            delegate()->navTabItems[static_cast<std::size_t>(tab)]->push(page, false);
            // Idling after each push lets that page load before the next one goes on top.
            idle();
            pages.push_back(page);
        }
        return pages;
    }
};

TEST_F(PageSetsTest, TheFiveTabSetHoldsTheTabPagesWithTheirSettings) {
    launch();
    idle();
    auto tabs = delegate()->tabBarController;
    ASSERT_TRUE(tabs);
    EXPECT_EQ(delegate()->window->rootViewController(), tabs);
    EXPECT_TRUE(delegate()->window->isKeyAndVisible());
    // Launch selects the home tab, index 2.
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(tabs->barHeight(), 50);
    EXPECT_EQ(tabs->backgroundImage(), "tabbar_bg.png");
    EXPECT_EQ(tabs->minimumTitleHeight(), 40);
    EXPECT_FALSE(ui::Application::shared().statusBar().hidden);
    EXPECT_EQ(ui::Application::shared().statusBar().lastAnimation, "slide");

    const auto drawn = tabs->drawnTabs();
    ASSERT_EQ(drawn.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto& row = kTabs[i];
        auto page = tabPage(i);
        ASSERT_TRUE(page);
        // Each tab root is a home page whose settings come from its kTabs row.
        EXPECT_TRUE(page->mbHome);
        EXPECT_EQ(page->strTitle, row.title);
        EXPECT_EQ(page->url, site(row.path));
        EXPECT_EQ(page->nTitlePos, row.titlePos);
        EXPECT_EQ(drawn[i].title, row.tabTitle);
        EXPECT_EQ(drawn[i].image, row.image);
        auto nav = delegate()->navTabItems[static_cast<std::size_t>(i)];
        EXPECT_EQ(nav->tabBarItem().title, row.tabTitle);
        EXPECT_EQ(nav->navigationBar().titleFont, "STHeitiSC-Medium");
        EXPECT_EQ(nav->navigationBar().titleFontSize, 20);
        ASSERT_TRUE(nav->navigationBar().barTintColour);
        // 239 / 255 is the red part of the bar tint checked in full in
        // EveryBarOfBothSetsHasTheOneLook.
        EXPECT_DOUBLE_EQ(nav->navigationBar().barTintColour->red, 239.0 / 255);
        EXPECT_EQ(nav->tabBarItem().titleOffsetY, -3);
        EXPECT_EQ(nav->tabBarItem().tag, 0);
        EXPECT_FALSE(nav->navigationBar().backgroundImage);
    }
    EXPECT_EQ(tabPage(2)->webView()->documentUrl(), site("/home/index.html"));
}

// Tab 3 is selected before the pages are opened, so the later tap falls on the tab already shown.
TEST_F(PageSetsTest, SelectingATabRepointsItsTopPageAndLeavesThePagesBelow) {
    launch();
    idle();
    auto root = tabPage(3);
    delegate()->tabBarController->tapTab(3);
    idle();
    const auto opened = openPages(3, 2);
    const auto middleAddress = opened[0]->webView()->documentUrl();
    ASSERT_EQ(middleAddress, site("/page/opened0.html"));
    // The count taken here lets the check below see exactly one new load of the tab's start
    // address.
    const auto before = server_->requestCount("/news/index.html");

    delegate()->tabBarController->tapTab(3);
    idle();

    // Only the top page, opened[1], gets the start address and loads it.
    EXPECT_EQ(opened[1]->url, site("/news/index.html"));
    EXPECT_EQ(opened[1]->webView()->documentUrl(), site("/news/index.html"));
    EXPECT_EQ(opened[0]->url, site("/page/opened0.html"));
    EXPECT_EQ(opened[0]->webView()->documentUrl(), middleAddress);
    EXPECT_EQ(tabPage(3, 0), root);
    // Root plus two opened pages: repointing pushes and pops nothing.
    EXPECT_EQ(delegate()->navTabItems[3]->viewControllers().size(), 3u);
    EXPECT_EQ(server_->requestCount("/news/index.html"), before + 1);

    // Going back shows the middle page as it was.
    delegate()->navTabItems[3]->pop(false);
    EXPECT_EQ(tabPage(3), opened[0]);
    EXPECT_EQ(opened[0]->webView()->documentUrl(), middleAddress);
}

TEST_F(PageSetsTest, TappingTheSelectedTabReloadsItsStartAddressAndResetsShareInfo) {
    launch();
    idle();
    auto home = tabPage(2);
    // A clicked link moves the home page off its start address.
    home->webView()->navigate(site("/page/elsewhere.html"), platform::web::NavigationType::LinkClicked);
    idle();
    home->strShareTitle = "set by the page";
    const auto before = server_->requestCount("/home/index.html");

    delegate()->tabBarController->tapTab(2);
    idle();

    EXPECT_EQ(home->webView()->documentUrl(), site("/home/index.html"));
    // The share title goes back to the tab's page title, "Pandori" from kTabs.
    EXPECT_EQ(home->strShareTitle, "Pandori");
    EXPECT_EQ(server_->requestCount("/home/index.html"), before + 1);
}

TEST_F(PageSetsTest, SelectionOutsideTheTabsChangesNothing) {
    launch();
    idle();
    auto tabs = delegate()->tabBarController;
    const auto requests = server_->requests().size();
    // Negative and past-the-end indexes, including 5 just past the last tab, are all ignored.
    for (int index : {-1, 5, 99, -999}) {
        SCOPED_TRACE(index);
        delegate()->didSelectTab(*tabs, index);
        idle();
        EXPECT_EQ(server_->requests().size(), requests);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(tabPage(i)->url, site(kTabs[i].path));
    }
}

TEST_F(PageSetsTest, ClearingTheSelectionFromCodeTellsNobodyAndALaterTapSelectsAgain) {
    launch();
    idle();
    auto tabs = delegate()->tabBarController;
    const auto requests = server_->requests().size();
    const auto homeLoads = server_->requestCount("/home/index.html");
    // Clearing the selection in code reaches no delegate, so nothing loads and tab 2 stays on
    // screen.
    tabs->setSelectedIndex(-1);
    idle();
    EXPECT_EQ(tabs->selectedIndex(), -1);
    EXPECT_EQ(tabs->shownIndex(), 2);
    EXPECT_EQ(server_->requests().size(), requests);

    // A tap on the still-shown tab 2 counts as a selection again and reloads home once.
    tabs->tapTab(2);
    idle();
    EXPECT_EQ(tabs->selectedIndex(), 2);
    EXPECT_EQ(server_->requestCount("/home/index.html"), homeLoads + 1);
}

TEST_F(PageSetsTest, ATabWhoseTopIsNoPageContainerIsLeftAlone) {
    launch();
    idle();
    // A screen that is not a page container, placed on top of tab 1's stack.
    auto settings = std::make_shared<PlainScreen>();
    delegate()->navTabItems[1]->push(settings, false);
    const auto requests = server_->requests().size();

    delegate()->tabBarController->tapTab(1);
    idle();

    EXPECT_EQ(delegate()->navTabItems[1]->topViewController(), settings);
    EXPECT_EQ(server_->requests().size(), requests);
}

TEST_F(PageSetsTest, TheLaunchSetHidesTheStatusBarAndDropsTheTabs) {
    // The device model "iPhone" brings up the launch set instead of the tabs.
    launch("iPhone");
    idle();
    EXPECT_FALSE(delegate()->tabBarController);
    // Every tab navigation slot is empty in the launch set.
    for (const auto& nav : delegate()->navTabItems) EXPECT_FALSE(nav);
    auto page = launchPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(delegate()->window->rootViewController(), delegate()->launchItem);
    EXPECT_TRUE(delegate()->window->isKeyAndVisible());
    EXPECT_TRUE(ui::Application::shared().statusBar().hidden);
    EXPECT_EQ(ui::Application::shared().statusBar().lastAnimation, "slide");
    EXPECT_EQ(page->url, site("/lead/"));
    EXPECT_EQ(page->strTitle, "我的微店");
    EXPECT_TRUE(page->mbHideNav);
    // At least one load of /lead/; the check allows more.
    EXPECT_GE(server_->requestCount("/lead/"), 1u);
}

TEST_F(PageSetsTest, SwitchingSetsBuildsNewPagesEachTime) {
    launch();
    idle();
    auto oldHome = std::weak_ptr<QLBWebViewController>(tabPage(2));
    // false switches to the launch set and true back to the tabs, as the status bar and launchItem
    // show.
    delegate()->changeKeyWindowbyPage(false);
    idle();
    EXPECT_TRUE(ui::Application::shared().statusBar().hidden);
    auto firstLaunch = delegate()->launchItem;
    delegate()->changeKeyWindowbyPage(true);
    idle();
    // The delayed title reset and the bar's fade hold a page until they have run.
    advance(2.0);
    idle();
    // The old home page is gone because the new tab set made its own pages.
    EXPECT_TRUE(oldHome.expired());
    EXPECT_FALSE(ui::Application::shared().statusBar().hidden);
    EXPECT_EQ(delegate()->launchItem, firstLaunch);  // kept until the next launch set
    // The new tab set selects home again and loads its start address.
    EXPECT_EQ(delegate()->tabBarController->selectedIndex(), 2);
    EXPECT_EQ(tabPage(2)->webView()->documentUrl(), site("/home/index.html"));
}

// finishlogin from the launch page brings in the tab set.
TEST_F(PageSetsTest, OnlyTheHomeTabLoadsWhenTheLaunchPageGivesWayToTheTabs) {
    launch("iPhone");
    idle();
    auto launchPage = delegate()->launchItem->topViewController();
    bridge(std::dynamic_pointer_cast<QLBLaunchWebViewController>(launchPage), "qlbcallback://finishlogin");
    idle();
    // Tab 0's start address is never requested: only the home tab builds its view.
    EXPECT_EQ(server_->requestCount("/user/index.html"), 0u);
    for (int tab : {0, 1, 3, 4}) EXPECT_FALSE(tabPage(tab)->isViewLoaded()) << tab;
    EXPECT_EQ(tabPage(2)->webView()->documentUrl(), site("/home/index.html"));
}

// Every navigation bar of both sets has the one look: white title with a white
// shadow at no offset in STHeitiSC-Medium 20, and the red tint from system 7
// on, the bar image before it.
TEST_F(PageSetsTest, EveryBarOfBothSetsHasTheOneLook) {
    struct Case {
        const char* name;
        const char* model;
        const char* systemVersion;
        bool tint;
    };
    // Each case pairs a device model, which picks the set, with a system version, which picks tint
    // or image.
    const Case cases[] = {
        {"launch set, system 8", "iPhone", "8.1.2", true},
        {"launch set, system 6", "iPhone", "6.1.3", false},
        {"tab set, system 7", "iPhone Simulator", "7.0", true},
        {"tab set, system 6", "iPhone Simulator", "6.1.3", false},
    };
    const ui::Colour white{1, 1, 1, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown then SetUp gives each case a fresh device and server.
        TearDown();
        SetUp();
        // The version is set before launch so the bars are styled for it.
        DeviceInfo::current().systemVersion = c.systemVersion;
        launch(c.model);
        idle();
        std::vector<std::shared_ptr<ui::NavigationController>> navs;
        // The tab set's five navigation controllers, or the launch set's one.
        if (delegate()->tabBarController) navs.assign(delegate()->navTabItems.begin(), delegate()->navTabItems.end());
        else navs.push_back(delegate()->launchItem);
        for (const auto& nav : navs) {
            ASSERT_TRUE(nav);
            const auto& bar = nav->navigationBar();
            EXPECT_EQ(bar.titleColour, white);
            EXPECT_EQ(bar.titleShadowColour, white);
            EXPECT_EQ(bar.titleShadowOffsetX, 0);
            EXPECT_EQ(bar.titleShadowOffsetY, 0);
            EXPECT_EQ(bar.titleFont, "STHeitiSC-Medium");
            EXPECT_EQ(bar.titleFontSize, 20);
            // (239, 59, 62) / 255 with full alpha is the red tint.
            if (c.tint) EXPECT_EQ(bar.barTintColour, (ui::Colour{239.0 / 255, 59.0 / 255, 62.0 / 255, 1}));
            else EXPECT_FALSE(bar.barTintColour);
            // No tint means the navbg.png image, and a tint means no image.
            EXPECT_EQ(bar.backgroundImage, c.tint ? std::nullopt : std::optional<std::string>("navbg.png"));
            // The launch page hides its bar; a tab root shows it.
            EXPECT_EQ(bar.hidden, nav == delegate()->launchItem);
        }
    }
}

// The idiom, whether the device can be asked for it, and the system version decide the tab bar
// height and the bar look.
TEST_F(PageSetsTest, DeviceFactsShapeTheBars) {
    struct Case {
        const char* name;
        DeviceInfo::Idiom idiom;
        bool answersIdiom;
        const char* systemVersion;
        bool tint;  // the bar tint from system 7 on, else the bar image
        double barHeight;
    };
    // A tablet's tab bar is 70 high only when it can be asked its idiom; one that cannot be asked
    // gets the phone's 50.
    const Case cases[] = {
        {"phone", DeviceInfo::Idiom::Phone, true, "8.1.2", true, 50},
        {"tablet", DeviceInfo::Idiom::Pad, true, "7.0", true, 70},
        {"tablet that cannot be asked", DeviceInfo::Idiom::Pad, false, "7.1", true, 50},
        {"system 6", DeviceInfo::Idiom::Phone, true, "6.1.3", false, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto& device = DeviceInfo::current();
        // Device facts are set between SetUp and launch so launch sees them.
        device.idiom = c.idiom;
        device.answersIdiom = c.answersIdiom;
        device.systemVersion = c.systemVersion;
        launch();
        idle();
        EXPECT_EQ(delegate()->tabBarController->barHeight(), c.barHeight);
        for (const auto& nav : delegate()->navTabItems) {
            // From system 7 on, each tab bar has a tint; on 6.1.3 it has the navbg.png image
            // instead.
            EXPECT_EQ(nav->navigationBar().barTintColour.has_value(), c.tint);
            EXPECT_EQ(nav->navigationBar().backgroundImage, c.tint ? std::nullopt : std::optional<std::string>("navbg.png"));
        }
    }
}

}  // namespace
