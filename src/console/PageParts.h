#pragma once
// The parts of a page container the console drives and reads, for either kind
// of container (tab page or launch page). Readers never build a view that has
// not been built yet; the driver accessors do, as a user's action would.
#include <memory>

#include "platform/ui/ViewController.h"
#include "platform/ui/Widgets.h"
#include "platform/web/ProgressTracker.h"
#include "platform/web/WebView.h"

class QLBWebViewController;
class QLBLaunchWebViewController;

namespace console {

struct PageParts {
    std::shared_ptr<QLBWebViewController> page;          // a tab-page container
    std::shared_ptr<QLBLaunchWebViewController> launch;  // a launch-page container

    static PageParts of(const std::shared_ptr<platform::ui::ViewController>& screen);
    bool isContainer() const { return page || launch; }

    // The web view, built if need be; null for other screens.
    std::shared_ptr<platform::web::WebView> webView() const;
    // The web view only when the view is already built.
    std::shared_ptr<platform::web::WebView> loadedWebView() const;
    std::shared_ptr<platform::ui::RefreshControl> refreshControl() const;
    std::shared_ptr<platform::ui::PullToRefreshView> pullToRefreshView() const;
    std::shared_ptr<platform::web::ProgressTracker> progressTracker() const;
};

}  // namespace console
