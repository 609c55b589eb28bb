/*
 * Builds the web view that serves as each page container's view and fits its scroll view with a
 * refresh control or, where the device has none, a tagged pull-to-refresh view; both lead to
 * reloadPage. A bad start address and every failed load go through didFailLoad, which may swap in
 * the bundled offline page and mark it as shown. That mark, passed to isTrustedDocument, decides
 * whether a bridge command runs and whether a WeChat log-in answer still reaches the page.
 */
#include "web/WebPageController.h"

#include "platform/core/Log.h"
#include "platform/device/DeviceInfo.h"
#include "platform/net/Errors.h"
#include "platform/runloop/RunLoop.h"
#include "platform/social/WeChatLibrary.h"
#include "platform/ui/Alerts.h"
#include "services/QLBShare.h"
#include "services/TVKReachabilityWatcher.h"
#include "web/BridgeTrust.h"
#include "web/BundlePage.h"
#include "web/LoadFailureLine.h"
#include "web/WeChatLoginScript.h"

namespace ui = platform::ui;
namespace pweb = platform::web;

namespace {
// The refresh control's two titles.
const std::string kRefreshIdleTitle = "下拉开始刷新";
const std::string kRefreshBusyTitle = "加载中，请稍候...";
// pullToRefreshView finds the pull view again by this tag.
constexpr int kPullToRefreshTag = 998;
}  // namespace

WebPageController::~WebPageController() {
    // No load report may reach a page that is gone.
    if (isViewLoaded()) webView()->setDelegate({});
}

// The cast holds because loadView always makes a WebView.
std::shared_ptr<pweb::WebView> WebPageController::webView() { return std::static_pointer_cast<pweb::WebView>(view()); }

std::shared_ptr<ui::View> WebPageController::loadView() {
    return pweb::WebView::create(platform::device::DeviceInfo::current().applicationFrame);
}

void WebPageController::setUpScrollView() {
    // Handlers hold the page weakly so the scroll view and its controls do not keep it alive.
    std::weak_ptr<WebPageController> weak = std::static_pointer_cast<WebPageController>(shared_from_this());
    for (const auto& sub : webView()->subviews()) {
        if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(sub)) {
            // Every scroll subview gets the page as delegate; when there are several, the last one
            // found is kept.
            currentScrollView_ = scroll;
            scroll->setDelegate(weak);
        }
    }
    if (!currentScrollView_) return;
    if (platform::device::DeviceInfo::current().hasRefreshControl()) {
        refreshControl_ = std::make_shared<ui::RefreshControl>();
        refreshControl_->setTitle(kRefreshIdleTitle);
        refreshControl_->setValueChanged([weak] {
            if (auto page = weak.lock()) page->handleRefresh();
        });
        currentScrollView_->addSubview(refreshControl_);
    } else {
        auto pull = std::make_shared<ui::PullToRefreshView>();
        pull->setTag(kPullToRefreshTag);
        pull->setOnRefresh([weak] {
            if (auto page = weak.lock()) page->reloadPage();
        });
        currentScrollView_->addSubview(pull);
    }
}

// Null before the view is built; otherwise the view carrying the tag, if it is a pull view.
std::shared_ptr<ui::PullToRefreshView> WebPageController::pullToRefreshView() {
    if (!isViewLoaded()) return nullptr;
    return std::dynamic_pointer_cast<ui::PullToRefreshView>(view()->viewWithTag(kPullToRefreshTag));
}

void WebPageController::loadUrl() {
    const auto web = webView();
    // An absent url and a text that does not parse both take the failure path with kBadUrl.
    const auto parsed = url ? platform::net::Url::parse(*url) : std::nullopt;
    if (!parsed) {
        // Reported (and logged) like any failed load.
        didFailLoad(*web, {platform::net::kBadUrl, "bad address", platform::describe(url)});
        return;
    }
    web->loadRequest(platform::net::UrlRequest{*parsed});
}

namespace {
// Only an address that parses and has the scheme "file" counts; an absent one does not.
bool isLocalFile(const platform::OptString& address) {
    const auto parsed = address ? platform::net::Url::parse(*address) : std::nullopt;
    return parsed && parsed->scheme() == "file";
}
}  // namespace

bool WebPageController::currentRequestIsLocalFile() { return isLocalFile(webView()->mainDocumentUrl()); }

bool WebPageController::shownDocumentIsLocalFile() { return isLocalFile(webView()->documentUrl()); }

void WebPageController::reloadPage() {
    if (offlinePageInPlace()) {
        refreshPage();
        return;
    }
    // A site page reloads whatever the web view now holds, which need not be url.
    webView()->reload();
}

void WebPageController::handleRefresh() {
    // The busy title stays until endRefreshing brings back the idle one after a load.
    if (refreshControl_) refreshControl_->setTitle(kRefreshBusyTitle);
    reloadPage();
}

void WebPageController::changeRefreshControlText() {
    if (refreshControl_) refreshControl_->setTitle(kRefreshIdleTitle);
}

void WebPageController::endRefreshing() {
    if (refreshControl_) {
        refreshControl_->endRefreshing();
        // The strong capture keeps the page alive until the title reset runs a second later.
        auto self = std::static_pointer_cast<WebPageController>(shared_from_this());
        platform::RunLoop::main().schedule(1.0, [self] { self->changeRefreshControlText(); });
    } else if (auto pull = pullToRefreshView()) {
        pull->loadingFinished();
    }
}

void WebPageController::showLocalPage(const std::string& name) {
    // showedLocalPage_ is what isTrustedDocument is given for both the bridge check and the answer
    // check.
    showedLocalPage_ = true;
    const auto page = web::readBundlePage(name);
    if (!page) {
        platform::log("missing page resource " + name + ".html");
        return;
    }
    webView()->loadHTMLString(page->html, page->baseUrl);
}

void WebPageController::didFailLoad(pweb::WebView& view, const pweb::LoadError& error) {
    // A load replaced by a newer one is no failure worth a line; it still takes the failure path below.
    if (!error.superseded)
        platform::log(web::loadFailureLine(error.url.empty() ? view.mainDocumentUrl().value_or("") : error.url, error.code));
    // When offline, even a cancelled load or a redirect to nowhere shows the offline page.
    const bool online = TVKReachabilityWatcher::sharedWatcher()->internetActive();
    if (online && (error.code == platform::net::kCancelled || error.code == platform::net::kRedirectToNonExistentLocation)) return;
    showLocalPage(web::kOfflinePage);
}

bool WebPageController::showsTrustedDocument() {
    // False until the view is built.
    return isViewLoaded() && web::isTrustedDocument(*webView(), showedLocalPage_);
}

bool WebPageController::bridgeAllowed(pweb::WebView& view, const OptString& command) {
    if (web::isTrustedDocument(view, showedLocalPage_)) return true;
    // The command is the page's to choose, of any length: the line is cut as it is built.
    platform::log(platform::boundedLine({"bridge refused from untrusted page: ", command ? std::string_view(*command) : "(null)"}));
    return false;
}

void WebPageController::loginWeixin() {
    auto wechat = platform::social::WeChatLibrary::shared();
    // Unless WeChat is both installed and supports the API, only the alert appears and no log-in
    // starts.
    if (!(wechat->isInstalled() && wechat->supportsApi())) {
        ui::SystemAlert::show("提示", "请先安装微信！", "确定");
        return;
    }
    std::weak_ptr<WebPageController> weak = std::static_pointer_cast<WebPageController>(shared_from_this());
    // The completion holds the page weakly, so a page closed before the answer drops it.
    services::QLBShare::sharedHandler()->loginWeixinWithCompletionHandler([weak](services::WeixinLoginData data) {
        // The answer touches the page's web view: it runs on the main thread.
        platform::performOnMain(
            [weak, data = std::move(data)] {
                if (auto page = weak.lock()) page->weixinLoginCompletewithloginData(data);
            },
            false);
    });
}

void WebPageController::weixinLoginCompletewithloginData(const std::optional<std::map<std::string, std::string>>& loginData) {
    if (!isViewLoaded()) return;
    auto web = webView();
    // The page may have moved on to a document that may not hear the answer.
    if (!web::isTrustedDocument(*web, showedLocalPage_)) {
        platform::log("wx_login answer dropped: the page is no longer trusted");
        return;
    }
    // The script's return value is logged as the status.
    platform::log("status=" + web->stringByEvaluatingJavaScript(web::wxLoginParamsScript(loginData)));
}
