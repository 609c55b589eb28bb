#include "platform/web/WebView.h"

#include "platform/net/Errors.h"
#include "platform/runloop/RunLoop.h"
#include "platform/store/UserDefaults.h"

namespace platform::web {

WebView::WebView(Rect frame, std::shared_ptr<WebEngine> engine)
    : ui::View(frame), engine_(engine ? std::move(engine) : std::make_shared<LoadingEngine>()) {}

std::shared_ptr<WebView> WebView::create(Rect frame, std::shared_ptr<WebEngine> engine) {
    auto view = std::shared_ptr<WebView>(new WebView(frame, std::move(engine)));
    view->scrollView_ = std::make_shared<ui::ScrollView>(Rect{0, 0, frame.w, frame.h});
    view->addSubview(view->scrollView_);
    return view;
}

WebView::~WebView() {
    if (inFlight_) inFlight_->cancel();
}

net::UrlRequest WebView::withUserAgent(net::UrlRequest request) const {
    // A registered "UserAgent" default replaces the engine's own agent.
    auto agent = store::UserDefaults::standard().stringForKey("UserAgent").value_or(engine_->baseUserAgent());
    // A header cannot carry line breaks or NUL: they are left out of the sent text.
    std::erase_if(agent, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    request.setHeader("User-Agent", std::move(agent));
    return request;
}

void WebView::startNavigation(net::UrlRequest request, NavigationType type, bool mainFrame) {
    // The delegate may drop the page that owns this view; finish the call first.
    auto keepAlive = shared_from_this();
    if (auto delegate = delegate_.lock()) {
        if (!delegate->shouldStartLoad(*this, request, type, mainFrame)) return;
    }
    if (mainFrame) {
        startMainLoad(std::move(request), type);
        return;
    }
    // A frame: fetched and reported, the shown document stays.
    auto weak = std::weak_ptr<WebView>(std::static_pointer_cast<WebView>(shared_from_this()));
    if (auto delegate = delegate_.lock()) delegate->didStartLoad(*this);
    engine_->load(withUserAgent(std::move(request)), [weak](net::LoadResult result) {
        auto self = weak.lock();
        if (!self) return;
        auto delegate = self->delegate_.lock();
        if (!delegate) return;
        if (result.ok()) delegate->didFinishLoad(*self);
        else delegate->didFailLoad(*self, {result.errorCode, result.errorDescription});
    });
}

void WebView::supersedeInFlight() {
    // A document from memory that has not committed yet is dropped without a
    // report: reporting it would let a page that shows its offline page on
    // every failure interrupt itself forever.
    pendingDocument_ = 0;
    auto old = std::move(inFlight_);
    if (!old) return;
    // The interrupted load reports its cancellation before the new load starts;
    // meanwhile the view still counts as loading.
    old->cancel();
    superseding_ = true;
    if (auto delegate = delegate_.lock()) delegate->didFailLoad(*this, {net::kCancelled, "cancelled"});
    superseding_ = false;
}

void WebView::startMainLoad(net::UrlRequest request, NavigationType type) {
    supersedeInFlight();
    currentUrl_ = request.url.absoluteString();
    if (auto delegate = delegate_.lock()) delegate->didStartLoad(*this);
    auto weak = std::weak_ptr<WebView>(std::static_pointer_cast<WebView>(shared_from_this()));
    auto ticket = std::make_shared<std::shared_ptr<LoadTicket>>();
    *ticket = engine_->load(withUserAgent(std::move(request)), [weak, ticket, type](net::LoadResult result) {
        auto self = weak.lock();
        if (!self || self->inFlight_ != *ticket) return;  // superseded: already reported
        self->inFlight_.reset();
        ticket->reset();
        if (!result.ok()) {
            if (auto delegate = self->delegate_.lock()) delegate->didFailLoad(*self, {result.errorCode, result.errorDescription});
            return;
        }
        const std::string url = result.response ? result.response->url.absoluteString() : self->currentUrl_.value_or("");
        self->commitDocument(url, std::move(result.data), type);
    });
    inFlight_ = *ticket;
}

void WebView::commitDocument(const std::string& url, std::string body, NavigationType type) {
    auto keepAlive = shared_from_this();
    documentUrl_ = url;
    documentBody_ = std::move(body);
    if (type == NavigationType::BackForward) {
        // The history index was moved by goBack.
    } else if (type == NavigationType::Reload && historyIndex_ >= 0) {
        history_[historyIndex_] = url;
    } else {
        history_.resize(historyIndex_ + 1);
        history_.push_back(url);
        historyIndex_ = static_cast<std::ptrdiff_t>(history_.size()) - 1;
    }
    if (auto delegate = delegate_.lock()) delegate->didFinishLoad(*this);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    auto base = net::Url::parse(baseUrl);
    if (!base) return;
    net::UrlRequest request{*base};
    if (auto delegate = delegate_.lock()) {
        if (!delegate->shouldStartLoad(*this, request, NavigationType::Other, true)) return;
    }
    // A document from memory commits on the next turn; until then the view is loading.
    supersedeInFlight();
    currentUrl_ = baseUrl;
    if (auto delegate = delegate_.lock()) delegate->didStartLoad(*this);
    auto weak = std::weak_ptr<WebView>(std::static_pointer_cast<WebView>(shared_from_this()));
    const auto serial = ++documentSerial_;
    pendingDocument_ = serial;
    RunLoop::main().post([weak, html, baseUrl, serial] {
        auto self = weak.lock();
        if (!self || self->pendingDocument_ != serial) return;
        self->pendingDocument_ = 0;
        self->commitDocument(baseUrl, html, NavigationType::Other);
    });
}

void WebView::reload() {
    const auto address = documentUrl_ ? documentUrl_ : currentUrl_;
    if (!address) return;
    if (auto url = net::Url::parse(*address)) startNavigation(net::UrlRequest{*url}, NavigationType::Reload, true);
}

void WebView::stopLoading() {
    pendingDocument_ = 0;
    if (auto old = std::move(inFlight_)) old->cancel();
}

void WebView::goBack() {
    if (!canGoBack()) return;
    --historyIndex_;
    if (auto url = net::Url::parse(history_[historyIndex_]))
        startNavigation(net::UrlRequest{*url}, NavigationType::BackForward, true);
}

std::string WebView::stringByEvaluatingJavaScript(const std::string& script) {
    scripts_.push_back(script);
    if (script == "navigator.userAgent") return engine_->baseUserAgent();
    auto it = answers_.find(script);
    return it == answers_.end() ? std::string() : it->second;
}

bool WebView::navigate(const std::string& address, NavigationType type) {
    auto url = net::Url::parse(address);
    if (!url) return false;
    startNavigation(net::UrlRequest{*url}, type, true);
    return true;
}

bool WebView::loadFrame(const std::string& address) {
    auto url = net::Url::parse(address);
    if (!url) return false;
    startNavigation(net::UrlRequest{*url}, NavigationType::Other, false);
    return true;
}

void WebView::failLoad(int code) {
    if (auto delegate = delegate_.lock()) delegate->didFailLoad(*this, {code, "driver"});
}

void WebView::finishFrame() {
    if (auto delegate = delegate_.lock()) delegate->didFinishLoad(*this);
}

}  // namespace platform::web
