/*
 * Wraps a screen in its two possible container casts and answers each part query from whichever
 * cast succeeded, asking the tab page before the launch page and giving null for any other screen.
 * loadedWebView checks isViewLoaded before it touches the web view, while webView asks the
 * container directly; progressTracker comes only from tab pages.
 */
#include "console/PageParts.h"

#include "web/QLBLaunchWebViewController.h"
#include "web/QLBWebViewController.h"

namespace console {

PageParts PageParts::of(const std::shared_ptr<platform::ui::ViewController>& screen) {
    // Both casts are tried, so a screen that is neither kind gives two nulls and isContainer() is
    // false.
    return {std::dynamic_pointer_cast<QLBWebViewController>(screen),
            std::dynamic_pointer_cast<QLBLaunchWebViewController>(screen)};
}

std::shared_ptr<platform::web::WebView> PageParts::webView() const {
    if (page) return page->webView();
    if (launch) return launch->webView();
    return nullptr;
}

std::shared_ptr<platform::web::WebView> PageParts::loadedWebView() const {
    if (page && page->isViewLoaded()) return page->webView();
    if (launch && launch->isViewLoaded()) return launch->webView();
    return nullptr;
}

std::shared_ptr<platform::ui::RefreshControl> PageParts::refreshControl() const {
    if (page) return page->refreshControl();
    if (launch) return launch->refreshControl();
    return nullptr;
}

std::shared_ptr<platform::ui::PullToRefreshView> PageParts::pullToRefreshView() const {
    if (page) return page->pullToRefreshView();
    if (launch) return launch->pullToRefreshView();
    return nullptr;
}

std::shared_ptr<platform::web::ProgressTracker> PageParts::progressTracker() const {
    return page ? page->progressProxy() : nullptr;
}

}  // namespace console
