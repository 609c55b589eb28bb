/*
 * The page's native frame is set up when its view loads. A progress tracker becomes the web view's
 * delegate and feeds a progress bar that sits on the web view. A reachability observer is
 * registered, and the address is percent-escaped and loaded. The share information falls back to
 * the service defaults on load and on refresh. The page's SetNetwork function receives the
 * watcher's status after each finished load and on every reachability change.
 */
#include "web/QLBWebViewController.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/device/DeviceInfo.h"
#include "platform/ui/Application.h"
#include "services/QLBShare.h"
#include "services/TVKReachabilityWatcher.h"
#include "web/PercentCoding.h"

using platform::device::DeviceInfo;
namespace ui = platform::ui;
namespace pweb = platform::web;

std::shared_ptr<QLBWebViewController> QLBWebViewController::create() {
    // The constructor is protected, so pages come only from here. They must live in a shared_ptr
    // because shared_from_this is used throughout.
    return std::shared_ptr<QLBWebViewController>(new QLBWebViewController());
}

QLBWebViewController::~QLBWebViewController() {
    // No notification may reach a page that is gone; the base detaches the tracker.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void QLBWebViewController::viewDidLoad() {
    auto web = webView();
    const auto& device = DeviceInfo::current();
    std::weak_ptr<QLBWebViewController> weak = std::static_pointer_cast<QLBWebViewController>(shared_from_this());

    // The tracker holds the page weakly, so progress reports after the page is gone are dropped.
    progressProxy_ = std::make_shared<pweb::ProgressTracker>(weak, [weak](float p) {
        if (auto page = weak.lock()) page->progressChanged(p);
    });
    web->setDelegate(progressProxy_);

    // The progress bar lies on the web view itself, so it stays at the top.
    const double width = device.screenWidth;
    // From system 7 the bar sits at 64, below the top bar, and is drawn 1.5 times taller. Its
    // width overhangs the screen by 10 on each side.
    if (device.systemVersionNumber() >= 7) {
        progressView_ = std::make_shared<ui::ProgressBar>(platform::Rect{-10, 64, width + 20, 10});
        progressView_->scaleY = 1.5;
    } else {
        progressView_ = std::make_shared<ui::ProgressBar>(platform::Rect{-10, 0, width + 20, 60});
    }
    progressView_->progressColour = {43.0 / 255, 178.0 / 255, 1.0, 1.0};
    progressView_->trackColour = {1, 1, 1, 1};
    progressView_->style = 1;
    web->addSubview(progressView_);

    setUpScrollView();

    resetShareInfo();
    // The callback captures a raw this, which is why the destructor removes the observer.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kNetworkReachabilityChangedNotificationToWebView, [this](const std::string&, const void*) { NetworkStatusChanged(); });

    // The address is escaped once, here, before its first load.
    if (url) url = web::addPercentEscapes(*url);
    loadUrl();

    downloadPicHUD_ = std::make_shared<ui::ProgressPanel>(platform::Rect{100, 100, 150, 50});
    downloadPicHUD_->setLabelText("正在下载保存图片，请稍候...");
    web->addSubview(downloadPicHUD_);
}

void QLBWebViewController::resetShareInfo() {
    const auto defaults = services::QLBShare::defaultShareInfo();
    strShareImg = defaults.strShareImg;
    strShareText = defaults.strShareText;
    strShareLink = defaults.strShareLink;
    strShareTitle = defaults.strShareTitle;
}

void QLBWebViewController::refreshPage() {
    resetShareInfo();
    loadUrl();
}

void QLBWebViewController::callSetNetwork(bool logResult) {
    const auto status = TVKReachabilityWatcher::sharedWatcher()->netstatus();
    // Before the first report there is no status; the page then gets "(null)".
    const auto result = webView()->stringByEvaluatingJavaScript("javascript:SetNetwork(\"" + platform::describe(status) + "\")");
    if (logResult) platform::log("SetNetwork=" + result);
}

void QLBWebViewController::NetworkStatusChanged() {
    // Reports are ignored until the view is loaded.
    if (isViewLoaded()) callSetNetwork(true);
}

void QLBWebViewController::didFinishLoad(pweb::WebView&) {
    callSetNetwork(false);
    // The reload flag is one-shot: it is set by handleBack and cleared after a single reload.
    if (mbRefreshwhenfinish) {
        reloadPage();
        mbRefreshwhenfinish = false;
    }
    endRefreshing();
}

void QLBWebViewController::progressChanged(float p) {
    auto& statusBar = ui::Application::shared().statusBar();
    auto self = std::static_pointer_cast<QLBWebViewController>(shared_from_this());
    // At 0 the bar fades in from empty. At 1 it fades out after a delay of 1 minus the earlier
    // progress, read before setProgress. For example, progress at 0.4 gives a delay of 0.6.
    if (p == 0.0f) {
        statusBar.networkActivityIndicator = true;
        progressView_->setProgress(0);
        // The capture keeps the page alive until the fade ends.
        progressView_->fadeTo(1.0, 0.27, 0, [self] {});
    } else if (p == 1.0f) {
        statusBar.networkActivityIndicator = false;
        const double delay = 1.0 - progressView_->progress();
        progressView_->fadeTo(0.0, 0.27, delay, [self] {});
    }
    progressView_->setProgress(p);
}
