#include "web/QLBLaunchWebViewController.h"

#include "platform/core/Log.h"
#include "platform/device/DeviceInfo.h"
#include "platform/net/Errors.h"
#include "platform/runloop/RunLoop.h"
#include "platform/social/WeChatLibrary.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/NavigationController.h"
#include "services/QLBShare.h"
#include "services/TVKReachabilityWatcher.h"
#include "web/PageSetSwitcher.h"
#include "web/PageSupport.h"
#include "web/PercentCoding.h"
#include "web/TVKCallbackURL.h"

namespace ui = platform::ui;
namespace pweb = platform::web;
using OptString = platform::OptString;

std::shared_ptr<QLBLaunchWebViewController> QLBLaunchWebViewController::create() {
    return std::shared_ptr<QLBLaunchWebViewController>(new QLBLaunchWebViewController());
}

QLBLaunchWebViewController::~QLBLaunchWebViewController() {
    if (isViewLoaded()) webView()->setDelegate({});
}

std::shared_ptr<pweb::WebView> QLBLaunchWebViewController::webView() { return std::static_pointer_cast<pweb::WebView>(view()); }

std::shared_ptr<ui::View> QLBLaunchWebViewController::loadView() {
    return pweb::WebView::create(platform::device::DeviceInfo::current().applicationFrame);
}

void QLBLaunchWebViewController::viewDidLoad() {
    auto web = webView();
    std::weak_ptr<QLBLaunchWebViewController> weak = std::static_pointer_cast<QLBLaunchWebViewController>(shared_from_this());
    web->setDelegate(weak);
    for (const auto& sub : web->subviews()) {
        if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(sub)) {
            currentScrollView_ = scroll;
            scroll->setDelegate(weak);
        }
    }
    if (currentScrollView_) {
        if (platform::device::DeviceInfo::current().hasRefreshControl) {
            refreshControl_ = std::make_shared<ui::RefreshControl>();
            refreshControl_->setTitle(web::kRefreshIdleTitle);
            refreshControl_->setValueChanged([weak] {
                if (auto page = weak.lock()) page->handleRefresh();
            });
            currentScrollView_->addSubview(refreshControl_);
        } else {
            auto pull = std::make_shared<ui::PullToRefreshView>();
            pull->setTag(web::kPullToRefreshTag);
            pull->setOnRefresh([weak] {
                if (auto page = weak.lock()) page->reloadPage();
            });
            currentScrollView_->addSubview(pull);
        }
    }
    refreshPage();
}

void QLBLaunchWebViewController::viewDidAppear(bool) {
    if (auto nav = navigationController()) nav->setNavigationBarHidden(mbHideNav, false);
    auto& item = navigationItem();
    item.hidesBackButton = true;
    item.title = strTitle;
    std::weak_ptr<QLBLaunchWebViewController> weak = std::static_pointer_cast<QLBLaunchWebViewController>(shared_from_this());
    item.leftItems = {ui::makeImageBarItem("back.png", {0, 0, 44, 30}, [weak] {
        if (auto page = weak.lock()) page->handleBack();
    })};
}

std::shared_ptr<ui::PullToRefreshView> QLBLaunchWebViewController::pullToRefreshView() {
    if (!isViewLoaded()) return nullptr;
    return std::dynamic_pointer_cast<ui::PullToRefreshView>(view()->viewWithTag(web::kPullToRefreshTag));
}

void QLBLaunchWebViewController::refreshPage() {
    // The start address is loaded as it stands; one that is no valid address
    // cannot form a request, and the page fails like a load that cannot start.
    const auto parsed = url ? platform::net::Url::parse(*url) : std::nullopt;
    if (!parsed) {
        platform::log("cannot load launch address " + platform::describe(url));
        didFailLoad(*webView(), {platform::net::kBadUrl, "bad address"});
        return;
    }
    webView()->loadRequest(platform::net::UrlRequest{*parsed});
}

void QLBLaunchWebViewController::reloadPage() {
    const auto current = webView()->documentUrl() ? webView()->documentUrl() : webView()->mainDocumentUrl();
    const auto parsed = current ? platform::net::Url::parse(*current) : std::nullopt;
    if (parsed && parsed->scheme() == "file") {
        refreshPage();
        return;
    }
    webView()->reload();
}

void QLBLaunchWebViewController::handleRefresh() {
    if (refreshControl_) refreshControl_->setTitle(web::kRefreshBusyTitle);
    reloadPage();
}

void QLBLaunchWebViewController::changeRefreshControlText() {
    if (refreshControl_) refreshControl_->setTitle(web::kRefreshIdleTitle);
}

void QLBLaunchWebViewController::handleBack() {
    if (auto nav = navigationController()) nav->pop(false);
}

void QLBLaunchWebViewController::showLocalPage(const std::string& name) {
    showedLocalPage_ = true;
    if (!web::showLocalPage(*webView(), name)) platform::log("missing page resource " + name + ".html");
}

void QLBLaunchWebViewController::didFinishLoad(pweb::WebView&) {
    if (refreshControl_) {
        refreshControl_->endRefreshing();
        auto self = std::static_pointer_cast<QLBLaunchWebViewController>(shared_from_this());
        platform::RunLoop::main().schedule(1.0, [self] { self->changeRefreshControlText(); });
    } else if (auto pull = pullToRefreshView()) {
        pull->loadingFinished();
    }
}

void QLBLaunchWebViewController::didFailLoad(pweb::WebView&, const pweb::LoadError& error) {
    const bool online = TVKReachabilityWatcher::sharedWatcher()->internetActive();
    if (online && (error.code == platform::net::kCancelled || error.code == platform::net::kRedirectToNonExistentLocation)) return;
    showLocalPage(web::kOfflinePage);
}

bool QLBLaunchWebViewController::shouldStartLoad(pweb::WebView& view, const platform::net::UrlRequest& request,
                                                 pweb::NavigationType, bool) {
    auto self = std::static_pointer_cast<QLBLaunchWebViewController>(shared_from_this());
    const auto& address = request.url;
    if (address.scheme() != web::kBridgeScheme) return true;
    const TVKCallbackURL command(address.hasHost() ? OptString(address.host()) : std::nullopt, address.absoluteString());
    if (web::isTrustedDocument(view, showedLocalPage_)) dispatch(command);
    else platform::log("bridge refused from untrusted page: " + platform::describe(command.methodName()));
    return false;
}

void QLBLaunchWebViewController::dispatch(const TVKCallbackURL& command) {
    const auto& name = command.methodName();
    if (name == "finishlogin") {
        if (auto switcher = applicationPageSetSwitcher()) switcher->changeKeyWindowbyPage(true);
    } else if (name == "wx_login") {
        loginWeixin();
    } else if (name == "newopen") {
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
    page->mbHideNav = false;
    page->strTitle = title;
    if (auto nav = navigationController()) nav->push(page, false);
}

void QLBLaunchWebViewController::loginWeixin() {
    auto wechat = platform::social::WeChatLibrary::shared();
    if (!(wechat->isInstalled() && wechat->supportsApi())) {
        ui::SystemAlert::show("提示", "请先安装微信！", "确定");
        return;
    }
    std::weak_ptr<QLBLaunchWebViewController> weak = std::static_pointer_cast<QLBLaunchWebViewController>(shared_from_this());
    services::QLBShare::sharedHandler()->loginWeixinWithCompletionHandler([weak](services::WeixinLoginData data) {
        if (auto page = weak.lock()) page->weixinLoginCompletewithloginData(data);
    });
}

void QLBLaunchWebViewController::weixinLoginCompletewithloginData(const std::optional<std::map<std::string, std::string>>& loginData) {
    if (!isViewLoaded()) return;
    auto web = webView();
    if (!web::isTrustedDocument(*web, showedLocalPage_)) {
        platform::log("wx_login answer dropped: the page is no longer trusted");
        return;
    }
    platform::log("status=" + web->stringByEvaluatingJavaScript(web::wxLoginParamsScript(loginData)));
}
