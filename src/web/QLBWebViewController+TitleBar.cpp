// The title bar modes, the tab bar's visibility and the bar buttons.
#include "platform/ui/NavigationController.h"
#include "services/QLBShare.h"
#include "services/SiteAddress.h"
#include "web/RootTabBar.h"
#include "web/QLBWebViewController.h"

namespace ui = platform::ui;

namespace {

using Action = std::function<void(QLBWebViewController&)>;

// Every bar button is made new each time it is put into the bar.
std::shared_ptr<ui::BarButtonItem> barButton(QLBWebViewController& page, const char* image, platform::Rect frame, Action action) {
    // The page is captured weakly so the bar item does not keep it alive. A tap after the page is
    // gone does nothing. This needs the page to be owned by a shared_ptr.
    std::weak_ptr<QLBWebViewController> weak = std::static_pointer_cast<QLBWebViewController>(page.shared_from_this());
    return ui::makeImageBarItem(image, frame, [weak, action] {
        if (auto live = weak.lock()) action(*live);
    });
}

std::shared_ptr<ui::BarButtonItem> backButton(QLBWebViewController& page) {
    // The back button is 44×30. The other buttons are 30×30, and the account and share buttons are
    // offset by 10,5.
    return barButton(page, "back.png", {0, 0, 44, 30}, [](QLBWebViewController& p) { p.handleBack(); });
}
std::shared_ptr<ui::BarButtonItem> closeButton(QLBWebViewController& page) {
    return barButton(page, "close.png", {0, 0, 30, 30}, [](QLBWebViewController& p) { p.handleQuit(); });
}
std::shared_ptr<ui::BarButtonItem> accountButton(QLBWebViewController& page) {
    return barButton(page, "user.png", {10, 5, 30, 30}, [](QLBWebViewController& p) { p.handleMyInfo(); });
}
std::shared_ptr<ui::BarButtonItem> shareButton(QLBWebViewController& page) {
    return barButton(page, "share.png", {10, 5, 30, 30}, [](QLBWebViewController& p) { p.handleTuiguang(); });
}

}  // namespace

// The buttons are rebuilt on every appearance, since barButton makes new items each time.
void QLBWebViewController::viewDidAppear(bool) {
    auto& item = navigationItem();
    item.hidesBackButton = true;
    // The tab bar is visible only on home pages.
    if (auto tabs = web::rootTabBarController()) tabs->setTabBarHidden(!mbHome);
    switch (nTitlePos) {
        case TitlePosTitle:
            item.title = strTitle;
            break;
        case TitlePosMyInfo:
            item.rightItems = {accountButton(*this)};
            item.title = strTitle;
            break;
        case TitlePosBackShare:
            item.leftItems = {backButton(*this)};
            item.rightItems = {shareButton(*this)};
            item.title = strTitle;
            break;
        case TitlePosBack:
            item.leftItems = {backButton(*this)};
            item.title = strTitle;
            break;
        // An unknown mode leaves the title and buttons as they were.
        default:
            break;
    }
}

void QLBWebViewController::handleBack() {
    auto web = webView();
    // The web history is walked first. While a step back is possible, a close button joins the
    // back button so the whole stack can be left at once.
    if (web->canGoBack()) {
        navigationItem().leftItems = {backButton(*this), closeButton(*this)};
        web->goBack();
        // With strRefreshpare "1", the next finished load triggers a reload through didFinishLoad.
        if (strRefreshpare == "1") mbRefreshwhenfinish = true;
        return;
    }
    // When there is no history and a check was requested, the page's named function runs instead
    // of leaving. For example, a value confirmLeave runs javascript:confirmLeave().
    if (mbChechWhenreturn) {
        web->stringByEvaluatingJavaScript("javascript:" + platform::describe(mstrRunjsWhenreturn) + "()");
        return;
    }
    // Otherwise the page pops without animation.
    if (auto nav = navigationController()) nav->pop(false);
}

void QLBWebViewController::handleQuit() {
    // Close leaves the whole navigation stack and returns to its root.
    if (auto nav = navigationController()) nav->popToRoot(false);
}

void QLBWebViewController::handleMyInfo() {
    auto account = QLBWebViewController::create();
    // The account page holds a strong reference to this page as its parent.
    account->pareView = std::static_pointer_cast<QLBWebViewController>(shared_from_this());
    account->url = services::mobileSiteRoot() + "/home/account.html";
    account->strTitle = "我的账号";
    account->nTitlePos = TitlePosBack;
    if (auto tabs = web::rootTabBarController()) tabs->setSelectedIndex(-1);
    if (auto nav = navigationController()) nav->push(account, false);
}

void QLBWebViewController::handleTuiguang() {
    auto share = services::QLBShare::sharedHandler();
    // The share uses the page's current share information, which is reset to the defaults on load
    // and on refresh.
    share->setShareInfo(strShareImg, strShareText, strShareLink, strShareTitle);
    share->showSharePannel(view());
}

void QLBWebViewController::respondsToSwipeGesture(int direction) {
    auto tabs = web::rootTabBarController();
    if (!tabs) return;
    const int selected = tabs->selectedIndex();
    // Direction 1 goes to the previous tab and direction 2 to the next, within indices 0 to 4. For
    // example, at tab 4 direction 2 does nothing, and at tab 0 direction 1 does nothing.
    if (direction == 1 && selected >= 1) tabs->setSelectedIndex(selected - 1);
    else if (direction == 2 && selected < 4) tabs->setSelectedIndex(selected + 1);
}
