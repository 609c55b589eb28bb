/*
 * Implements the launch page container, a WebPageController that loads its own url. Each time it
 * appears, it sets the navigation bar from mbHideNav and strTitle. It sends qlbcallback addresses
 * through bridgeAllowed to four commands and loads every other navigation in place. "newopen"
 * pushes another launch container, with its address resolved against this page's url.
 * "finishlogin" asks the application delegate to switch to the tab pages.
 */
#include "web/QLBLaunchWebViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"
#include "web/PageSetSwitcher.h"
#include "web/BridgeTrust.h"
#include "web/NewOpenAddress.h"
#include "web/PercentCoding.h"
#include "web/TVKCallbackURL.h"

namespace ui = platform::ui;
namespace pweb = platform::web;

std::shared_ptr<QLBLaunchWebViewController> QLBLaunchWebViewController::create() {
    // Uses plain new because the constructor is protected and std::make_shared cannot reach it;
    // the page still ends up shared, as shared_from_this needs.
    return std::shared_ptr<QLBLaunchWebViewController>(new QLBLaunchWebViewController());
}

void QLBLaunchWebViewController::viewDidLoad() {
    // The delegate is set before the first load, so every navigation of that load passes through
    // shouldStartLoad.
    webView()->setDelegate(std::static_pointer_cast<QLBLaunchWebViewController>(shared_from_this()));
    setUpScrollView();
    refreshPage();
}

void QLBLaunchWebViewController::viewDidAppear(bool) {
    // Applied on every appearance, since pages pushed onto the same navigation controller can set
    // the bar differently.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(mbHideNav, false);
    auto& item = navigationItem();
    item.hidesBackButton = true;
    item.title = strTitle;
    std::weak_ptr<QLBLaunchWebViewController> weak = std::static_pointer_cast<QLBLaunchWebViewController>(shared_from_this());
    // The button holds the page weakly, so the navigation item does not keep it alive; a tap after
    // the page is gone does nothing.
    item.leftItems = {ui::makeImageBarItem("back.png", {0, 0, 44, 30}, [weak] {
        if (auto page = weak.lock()) page->handleBack();
    })};
}

void QLBLaunchWebViewController::refreshPage() { loadUrl(); }

void QLBLaunchWebViewController::handleBack() {
    // Pops without animation; with no navigation controller the tap does nothing.
    if (auto nav = navigationController()) nav->pop(false);
}

bool QLBLaunchWebViewController::shouldStartLoad(pweb::WebView& view, const platform::net::UrlRequest& request,
                                                 pweb::NavigationType, bool) {
    // "finishlogin" replaces the page set this page belongs to: stay alive until it returns.
    auto self = shared_from_this();
    const auto& address = request.url;
    // Any address that is not a bridge address, followed links included, loads normally in this
    // view.
    if (address.scheme() != web::kBridgeScheme) return true;
    const TVKCallbackURL command(address);
    if (bridgeAllowed(view, command.methodName())) dispatch(command);
    // Bridge addresses are always cancelled, allowed or not, so the view never tries to load the
    // qlbcallback scheme.
    return false;
}

void QLBLaunchWebViewController::dispatch(const TVKCallbackURL& command) {
    const auto& name = command.methodName();
    // A missing or unknown method name matches no branch and does nothing.
    if (name == "finishlogin") {
        if (auto switcher = applicationPageSetSwitcher()) switcher->changeKeyWindowbyPage(true);
    } else if (name == "wx_login") {
        loginWeixin();
    } else if (name == "newopen") {
        // Both values are decoded; an undecodable url becomes none, and openPage then opens
        // nothing.
        openPage(web::decodeFromPercentEscapeString(command.getParamNamed("url")),
                 web::decodeFromPercentEscapeString(command.getParamNamed("title")));
    } else if (name == "refresherrorpage") {
        refreshPage();
    }
}

void QLBLaunchWebViewController::openPage(const OptString& address, const OptString& title) {
    // No page is opened without an address to open.
    const auto target = web::newOpenAddress(address, url);
    if (!target) {
        platform::log("newopen: no address to open");
        return;
    }
    auto page = QLBLaunchWebViewController::create();
    page->url = target;
    // Pushed launch pages always show the navigation bar, whatever this page's mbHideNav is.
    page->mbHideNav = false;
    page->strTitle = title;
    // Without a navigation controller the new page is created but never shown.
    if (auto nav = navigationController()) nav->push(page, false);
}
