// The launch page set, the five-tab page set and tab selection.
#include "app/LQAppDelegate.h"
#include "platform/device/DeviceInfo.h"
#include "services/SiteAddress.h"
#include "web/QLBLaunchWebViewController.h"
#include "web/QLBWebViewController.h"

namespace ui = platform::ui;

namespace {

// One tab's page: its navigation title, tab image and label, and the title position given to its
// controller.
struct TabPage {
    const char* title;
    const char* image;
    const char* tabTitle;
    std::int32_t titlePos;
};

// The order matters: index i is the tab's position, its slot in navTabItems and its path in
// tabStartAddress.
constexpr std::array<TabPage, 5> kTabs{{
    {"我的微店", "tabbar_shop.png", "微店", TitlePosTitle},
    {"货源市场", "tabbar_goods.png", "货源", TitlePosTitle},
    {"Pandori", "tabbar_home.png", "首页", TitlePosMyInfo},
    {"微商学院", "tabbar_study.png", "学习", TitlePosTitle},
    {"微店推广", "tabbar_share.png", "推广", TitlePosTitle},
}};

// The tab selected once the tab set is built.
constexpr int kHomeTab = 2;

}  // namespace

void LQAppDelegate::styleNavigationBar(ui::NavigationController& nav) const {
    auto& bar = nav.navigationBar();
    bar.titleColour = {1, 1, 1, 1};
    bar.titleShadowColour = {1, 1, 1, 1};
    bar.titleShadowOffsetX = 0;
    bar.titleShadowOffsetY = 0;
    bar.titleFont = "STHeitiSC-Medium";
    bar.titleFontSize = 20;
    // Devices that offer a bar tint get a solid tint colour; all others get the background image
    // instead.
    if (platform::device::DeviceInfo::current().barOffersTintColour()) bar.barTintColour = ui::Colour{239.0 / 255, 59.0 / 255, 62.0 / 255, 1};
    else bar.backgroundImage = "navbg.png";
}

// tabs chooses between the five-tab set and the single launch page; either way the window gets a
// new root and is made key and visible.
void LQAppDelegate::changeKeyWindowbyPage(bool tabs) {
    auto& application = ui::Application::shared();
    if (tabs) {
        application.setStatusBarHidden(false, "slide");
        std::vector<std::shared_ptr<ui::ViewController>> controllers;
        for (std::size_t i = 0; i < kTabs.size(); ++i) {
            auto page = QLBWebViewController::create();
            page->mbHome = true;
            page->nTitlePos = kTabs[i].titlePos;
            page->strTitle = kTabs[i].title;
            page->url = tabStartAddress(static_cast<int>(i));
            page->akTabImageName = kTabs[i].image;
            page->akTabTitle = kTabs[i].tabTitle;
            auto nav = ui::NavigationController::create(page);
            // The navigation controllers are kept by tab index, so didSelectTab can find the page
            // on top of each one.
            navTabItems[i] = nav;
            nav->tabBarItem() = ui::TabBarItem{kTabs[i].tabTitle, kTabs[i].image, 0, 0, -3};
            styleNavigationBar(*nav);
            controllers.push_back(nav);
        }
        const auto& device = platform::device::DeviceInfo::current();
        // A tablet needs both an answered idiom and the Pad idiom; it passes 70 to the tab bar
        // controller instead of 50.
        const bool tablet = device.answersIdiom && device.idiom == platform::device::DeviceInfo::Idiom::Pad;
        tabBarController = ui::TabBarController::create(tablet ? 70 : 50);
        tabBarController->setBackgroundImage("tabbar_bg.png");
        tabBarController->setMinimumTitleHeight(40);
        tabBarController->setViewControllers(std::move(controllers));
        // The delegate installs itself here so that tab selections reach didSelectTab.
        tabBarController->setDelegate(std::static_pointer_cast<ui::TabBarControllerDelegate>(shared_from_this()));
        window->setRootViewController(tabBarController);
        // The selection is made after the root is set, so the home tab is the page that loads at
        // start.
        tabBarController->setSelectedIndex(kHomeTab);
    } else {
        application.setStatusBarHidden(true, "slide");
        // Leaving the tabs drops their controllers, so a late didSelectTab finds none and returns.
        for (auto& nav : navTabItems) nav.reset();
        tabBarController.reset();
        auto page = QLBLaunchWebViewController::create();
        page->url = services::mobileSiteRoot() + "/lead/";
        page->strTitle = "我的微店";
        page->mbHideNav = true;
        launchItem = ui::NavigationController::create(page);
        styleNavigationBar(*launchItem);
        window->setRootViewController(launchItem);
    }
    window->makeKeyAndVisible();
}

void LQAppDelegate::didSelectTab(ui::TabBarController&, int index) {
    // Indices out of range and tabs without a controller are ignored.
    if (index < 0 || index >= static_cast<int>(navTabItems.size()) || !navTabItems[index]) return;
    auto page = std::dynamic_pointer_cast<QLBWebViewController>(navTabItems[index]->topViewController());
    // A settings screen on top of the tab, or a screen it opened, is left alone.
    if (!page) return;
    // Every handled selection sends the page back to its tab's start address and reloads it.
    page->url = tabStartAddress(index);
    page->refreshPage();
}
