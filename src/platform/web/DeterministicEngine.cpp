/*
 * Plays a web engine without rendering anything. A main-frame navigation fetches a document and
 * commits it into a history list, while a frame is only fetched and reported. A document from
 * memory commits on a later run-loop turn. At most one main load is tracked in inFlight_: starting
 * another first reports the old one as superseded, and each completion checks that its ticket
 * still matches before reporting. Reports to the client are preceded by retain(), and deferred
 * work holds life_ weakly so that it does nothing once the engine is gone.
 */
#include "platform/web/DeterministicEngine.h"

#include "platform/net/Errors.h"
#include "platform/runloop/RunLoop.h"
#include "platform/web/DocumentFetch.h"

namespace platform::web {

const std::string& DeterministicEngine::baseUserAgent() {
    static const std::string agent = "Mozilla/5.0 (Linux; Mobile) PandoriWebView/1.0 (KHTML, like Gecko) Mobile";
    return agent;
}

DeterministicEngine::DeterministicEngine(WebEngineClient& client) : client_(client) {}

DeterministicEngine::~DeterministicEngine() {
    // Stops the transfer; the completion also finds life_ expired and returns without reporting.
    if (inFlight_) inFlight_->cancel();
}

void DeterministicEngine::startNavigation(net::UrlRequest request, NavigationType type, bool mainFrame) {
    // Kept for the whole call, since the client's answers and reports may lead the page to let go
    // of its view and so of this engine.
    auto hold = client_.retain();
    if (!client_.decidePolicy(request, type, mainFrame)) return;
    if (request.url.isFile()) {
        // Pages never read local files; the load fails before anything is read.
        client_.loadFailed({net::kNoPermissionsToReadFile, net::describeError(net::kNoPermissionsToReadFile), request.url.absoluteString()});
        return;
    }
    if (mainFrame) {
        startMainLoad(std::move(request), type);
        return;
    }
    // A frame: fetched and reported, the shown document stays.
    client_.loadStarted();
    // The frame's completion never looks at inFlight_, so a frame neither supersedes the main load
    // nor is superseded by it.
    std::weak_ptr<int> life = life_;
    auto address = request.url.absoluteString();
    fetchDocument(std::move(request), [this, life, address = std::move(address)](net::LoadResult result) {
        if (life.expired()) return;
        auto hold = client_.retain();
        if (result.ok()) client_.loadFinished();
        else client_.loadFailed({result.errorCode, result.errorDescription, address});
    });
}

void DeterministicEngine::supersedeInFlight() {
    // A document from memory that has not committed yet is dropped without a
    // report: reporting it would let a page that shows its offline page on
    // every failure interrupt itself forever.
    pendingDocument_ = 0;
    auto old = std::move(inFlight_);
    if (!old) return;
    // The interrupted load reports its cancellation before the new load starts;
    // meanwhile the view still counts as loading.
    old->cancel();
    // superseding_ keeps loading() true while the client handles this failure, so the client still
    // sees a load under way.
    superseding_ = true;
    client_.loadFailed({net::kCancelled, "cancelled", currentUrl_.value_or(""), true});
    superseding_ = false;
}

void DeterministicEngine::startMainLoad(net::UrlRequest request, NavigationType type) {
    supersedeInFlight();
    currentUrl_ = request.url.absoluteString();
    client_.loadStarted();
    std::weak_ptr<int> life = life_;
    // The ticket is boxed because the callback is built before fetchDocument returns the ticket. A
    // completion for a superseded or stopped load later finds inFlight_ different and returns.
    auto ticket = std::make_shared<std::shared_ptr<LoadTicket>>();
    *ticket = fetchDocument(std::move(request), [this, life, ticket, type, address = *currentUrl_](net::LoadResult result) {
        if (life.expired() || inFlight_ != *ticket) return;  // gone or superseded: already reported
        auto hold = client_.retain();
        // Cleared before reporting, so loading() is false while the client handles the outcome.
        inFlight_.reset();
        ticket->reset();
        if (!result.ok()) {
            client_.loadFailed({result.errorCode, result.errorDescription, address});
            return;
        }
        // Prefers the response's address, which can differ from the one requested; without a
        // response the requested address is used.
        const std::string url = result.response ? result.response->url.absoluteString() : currentUrl_.value_or("");
        commitDocument(url, std::move(result.data), type);
    });
    inFlight_ = *ticket;
}

void DeterministicEngine::commitDocument(const std::string& url, std::string body, NavigationType type) {
    auto hold = client_.retain();
    documentUrl_ = url;
    documentBody_ = std::move(body);
    // Example: history [a,b,c] at index 1 and a new link load d gives [a,b,d] at index 2, while a
    // reload at index 1 replaces b in place.
    if (type == NavigationType::BackForward) {
        // The history index was moved by goBack.
    } else if (type == NavigationType::Reload && historyIndex_ >= 0) {
        history_[historyIndex_] = url;
    } else {
        history_.resize(historyIndex_ + 1);
        history_.push_back(url);
        historyIndex_ = static_cast<std::ptrdiff_t>(history_.size()) - 1;
    }
    client_.loadFinished();
}

void DeterministicEngine::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    auto base = net::Url::parse(baseUrl);
    if (!base) return;
    auto hold = client_.retain();
    if (!client_.decidePolicy(net::UrlRequest{*base}, NavigationType::Other, true)) return;
    // A document from memory commits on the next turn; until then the view is loading.
    supersedeInFlight();
    currentUrl_ = baseUrl;
    client_.loadStarted();
    // Each document from memory gets a new serial. A newer one, a stop or a superseding load
    // changes pendingDocument_, and the posted commit then sees the mismatch and drops.
    const auto serial = ++documentSerial_;
    pendingDocument_ = serial;
    std::weak_ptr<int> life = life_;
    RunLoop::main().post([this, life, html, baseUrl, serial] {
        if (life.expired() || pendingDocument_ != serial) return;
        pendingDocument_ = 0;
        commitDocument(baseUrl, html, NavigationType::Other);
    });
}

void DeterministicEngine::reload() {
    // Prefers the committed document's address and falls back to the requested one; going through
    // startNavigation keeps the policy and file checks.
    const auto address = documentUrl_ ? documentUrl_ : currentUrl_;
    if (!address) return;
    if (auto url = net::Url::parse(*address)) startNavigation(net::UrlRequest{*url}, NavigationType::Reload, true);
}

void DeterministicEngine::stopLoading() {
    pendingDocument_ = 0;
    // Unlike superseding, stopping reports nothing: the cancelled load's completion finds
    // inFlight_ changed and returns.
    if (auto old = std::move(inFlight_)) old->cancel();
}

void DeterministicEngine::goBack() {
    if (!canGoBack()) return;
    // The index moves before the navigation starts, and commitDocument leaves the history list as
    // it is for BackForward.
    --historyIndex_;
    if (auto url = net::Url::parse(history_[historyIndex_]))
        startNavigation(net::UrlRequest{*url}, NavigationType::BackForward, true);
}

std::string DeterministicEngine::evaluateScript(const std::string& script) {
    // Scripts other than the user agent answer what answerScript stored for exactly that text,
    // else an empty string.
    if (script == "navigator.userAgent") return baseUserAgent();
    auto it = answers_.find(script);
    return it == answers_.end() ? std::string() : it->second;
}

bool DeterministicEngine::navigate(const net::Url& url, NavigationType type) {
    startNavigation(net::UrlRequest{url}, type, true);
    return true;
}

bool DeterministicEngine::loadFrame(const net::Url& url) {
    startNavigation(net::UrlRequest{url}, NavigationType::Other, false);
    return true;
}

bool DeterministicEngine::failLoad(int code) {
    auto hold = client_.retain();
    client_.loadFailed({code, "driver", currentUrl_.value_or("")});
    return true;
}

bool DeterministicEngine::finishFrame() {
    auto hold = client_.retain();
    client_.loadFinished();
    return true;
}

bool DeterministicEngine::answerScript(const std::string& script, std::string value) {
    answers_[script] = std::move(value);
    return true;
}

}  // namespace platform::web
