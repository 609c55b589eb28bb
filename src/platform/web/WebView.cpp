/*
 * Picks the engine for each web view from a process-wide factory, falling back to the
 * deterministic engine. The web view serves as that engine's client, turning its reports into
 * delegate calls. It also keeps a bounded record of evaluated scripts and their results.
 */
#include "platform/web/WebView.h"

#include "platform/core/EventRecord.h"
#include "platform/core/ProcessWide.h"
#include "platform/web/DeterministicEngine.h"

namespace platform::web {

namespace {
ProcessWide<WebEngineFactory> gEngineFactory;
ProcessWide<std::function<void()>> gPageLoadCanceller;
}  // namespace

void setPageLoadCanceller(std::function<void()> canceller) { gPageLoadCanceller.set(std::move(canceller)); }

void cancelPageLoads() {
    if (const auto canceller = gPageLoadCanceller.get()) canceller();
}

void setWebEngineFactory(WebEngineFactory factory) { gEngineFactory.set(std::move(factory)); }

std::unique_ptr<WebEngine> makeWebEngine(WebEngineClient& client) {
    const auto factory = gEngineFactory.get();
    if (factory) return factory(client);
    return std::make_unique<DeterministicEngine>(client);
}

WebView::WebView(Rect frame) : ui::View(frame) {}

std::shared_ptr<WebView> WebView::create(Rect frame) {
    auto view = std::shared_ptr<WebView>(new WebView(frame));
    // The engine is made only once the shared_ptr exists, since it keeps a reference to this view
    // as its client.
    view->engine_ = makeWebEngine(*view);
    view->scrollView_ = std::make_shared<ui::ScrollView>(Rect{0, 0, frame.w, frame.h});
    view->addSubview(view->scrollView_);
    return view;
}

// The engine goes first: it may still hold loads that report to this view.
WebView::~WebView() { engine_.reset(); }

bool WebView::decidePolicy(const net::UrlRequest& request, NavigationType type, bool mainFrame) {
    auto delegate = delegate_.lock();
    // With no delegate, every navigation is allowed.
    return !delegate || delegate->shouldStartLoad(*this, request, type, mainFrame);
}

void WebView::loadStarted() {
    if (auto delegate = delegate_.lock()) delegate->didStartLoad(*this);
}

void WebView::loadFinished() {
    if (auto delegate = delegate_.lock()) delegate->didFinishLoad(*this);
}

void WebView::loadFailed(const LoadError& error) {
    if (auto delegate = delegate_.lock()) delegate->didFailLoad(*this, error);
}

std::string WebView::stringByEvaluatingJavaScript(const std::string& script) {
    // Recorded before it runs: the script may report loads that read the record.
    if (scripts_.size() == kKeptScripts) {
        scripts_.pop_front();
        results_.pop_front();
        ++droppedScripts_;
    }
    scripts_.push_back(script);
    results_.emplace_back();
    // Scripts the page runs meanwhile may push this record out of those kept.
    const std::size_t evaluation = droppedScripts_ + results_.size() - 1;
    auto hold = shared_from_this();
    recordEvent("script", script, hold);
    if (const auto observer = scriptObserver_) observer(script);
    std::string result = engine_->evaluateScript(script);
    // Stores the result only if the record is still kept; if nested scripts pushed it out,
    // evaluation is below droppedScripts_.
    if (evaluation >= droppedScripts_) results_[evaluation - droppedScripts_] = result;
    return result;
}

bool WebView::navigate(const std::string& address, NavigationType type) {
    auto url = net::Url::parse(address);
    // An address that does not parse plays nothing and gives false.
    return url && engine_->navigate(*url, type);
}

bool WebView::loadFrame(const std::string& address) {
    auto url = net::Url::parse(address);
    return url && engine_->loadFrame(*url);
}

}  // namespace platform::web
