/*
 * Provides two simulated clients. QQMessageClient is shared process-wide; it logs each handed URL
 * and QZone message and routes a URL to one of three delegate callbacks. Each QQSessionClient
 * registers itself as the latest session through a weak pointer. It serves the app (URL questions,
 * authorize, getUserInfo, logout) and the driver, which completes or fails logins and answers
 * user-info requests. State sits under each client's mutex, and delegate callbacks run after the
 * lock is released, so a delegate may call back in.
 */
#include "platform/social/QQClients.h"

#include "platform/core/KeepLatest.h"
#include "platform/core/ProcessWide.h"
#include "platform/core/WallClock.h"

namespace platform::social {

namespace {
// Passed to keepLatest as the bound on every logged list.
constexpr std::size_t kKept = 64;
// A user-information request nobody answers stays counted up to this many.
constexpr std::size_t kMaxPendingUserInfo = 64;

bool carries(const std::string& url, const std::string& kind) { return url.find("://" + kind) != std::string::npos; }

SharedInstance<QQMessageClient> gMessageClient;
ProcessWide<std::weak_ptr<QQSessionClient>> gLatestSession;
}  // namespace

// --- Message client ---

std::shared_ptr<QQMessageClient> QQMessageClient::shared() { return gMessageClient.get(); }
void QQMessageClient::reset() { gMessageClient.reset(); }

bool QQMessageClient::handleOpenUrl(const std::string& url, std::weak_ptr<QQMessageDelegate> delegate) {
    const auto target = delegate.lock();
    // With no live delegate, `told` stays empty. Otherwise "request" is checked before "online",
    // and anything else counts as a response.
    const std::string told = !target ? "" : carries(url, "request") ? "request" : carries(url, "online") ? "online" : "response";
    {
        std::lock_guard lock(mutex_);
        // Logged before delivery, and also when the delegate is gone (then `delivered` is false).
        keepLatest(handed_, HandedUrl{url, target != nullptr, told}, kKept);
    }
    // The result is true whether or not a delegate received the URL.
    if (!target) return true;
    if (told == "request") target->onQQRequest({url});
    else if (told == "online") target->onQQOnlineState({{"url", url}});
    else target->onQQResponse({url});
    return true;
}

int QQMessageClient::sendToQZone(const QQLinkMessage& message) {
    std::lock_guard lock(mutex_);
    keepLatest(sent_, message, kKept);
    // Only records the message; the result is always 0.
    return 0;
}

std::vector<QQMessageClient::HandedUrl> QQMessageClient::handedUrls() const {
    std::lock_guard lock(mutex_);
    return handed_;
}

std::vector<QQLinkMessage> QQMessageClient::sentToQZone() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

// --- Session client: returning URLs ---

std::shared_ptr<QQSessionClient> QQSessionClient::create(std::string appId, std::weak_ptr<QQSessionDelegate> delegate) {
    auto client = std::make_shared<QQSessionClient>(std::move(appId));
    client->delegate_ = std::move(delegate);
    // The newest client replaces any earlier one here, held weakly, so latest() returns null once
    // the caller drops every shared_ptr to it.
    gLatestSession.set(client);
    return client;
}

std::shared_ptr<QQSessionClient> QQSessionClient::latest() { return gLatestSession.get().lock(); }
void QQSessionClient::reset() { gLatestSession.set({}); }

bool QQSessionClient::canHandleOpenUrl(const std::string& url) {
    std::lock_guard lock(mutex_);
    // Logs the answer given at that moment, so a later setCanHandle leaves earlier entries
    // unchanged.
    keepLatest(asked_, AnsweredUrl{url, canHandle_}, kKept);
    return canHandle_;
}

bool QQSessionClient::handleOpenUrl(const std::string& url) {
    std::lock_guard lock(mutex_);
    keepLatest(handled_, AnsweredUrl{url, handleAnswer_}, kKept);
    return handleAnswer_;
}

void QQSessionClient::setCanHandle(bool canHandle) {
    std::lock_guard lock(mutex_);
    canHandle_ = canHandle;
}

void QQSessionClient::setHandleAnswer(bool answer) {
    std::lock_guard lock(mutex_);
    handleAnswer_ = answer;
}

namespace {
std::vector<std::string> urlsOf(const std::vector<QQSessionClient::AnsweredUrl>& calls) {
    std::vector<std::string> urls;
    for (const auto& call : calls) urls.push_back(call.url);
    return urls;
}
}  // namespace

std::vector<std::string> QQSessionClient::askedUrls() const { return urlsOf(canHandleCalls()); }

std::vector<std::string> QQSessionClient::handledUrls() const { return urlsOf(handleCalls()); }

std::vector<QQSessionClient::AnsweredUrl> QQSessionClient::canHandleCalls() const {
    std::lock_guard lock(mutex_);
    return asked_;
}

std::vector<QQSessionClient::AnsweredUrl> QQSessionClient::handleCalls() const {
    std::lock_guard lock(mutex_);
    return handled_;
}

// --- Session client: the session ---

std::optional<std::string> QQSessionClient::accessToken() const {
    std::lock_guard lock(mutex_);
    return accessToken_;
}

std::optional<std::string> QQSessionClient::openId() const {
    std::lock_guard lock(mutex_);
    return openId_;
}

std::optional<double> QQSessionClient::expirationDate() const {
    std::lock_guard lock(mutex_);
    return expirationDate_;
}

void QQSessionClient::setAccessToken(std::optional<std::string> token) {
    std::lock_guard lock(mutex_);
    accessToken_ = std::move(token);
}

void QQSessionClient::setOpenId(std::optional<std::string> openId) {
    std::lock_guard lock(mutex_);
    openId_ = std::move(openId);
}

void QQSessionClient::setExpirationDate(std::optional<double> date) {
    std::lock_guard lock(mutex_);
    expirationDate_ = date;
}

bool QQSessionClient::isSessionValid() const {
    std::lock_guard lock(mutex_);
    // Needs a non-empty token and an expiration strictly later than wallNow(); an expiration equal
    // to now is invalid.
    return accessToken_ && !accessToken_->empty() && expirationDate_ && *expirationDate_ > wallNow();
}

bool QQSessionClient::authorize(const std::vector<std::string>& permissions, bool inBrowser) {
    std::lock_guard lock(mutex_);
    keepLatest(authorizations_, Authorization{permissions, inBrowser}, kKept);
    authorizing_ = true;
    // Not cleared by any method here, and it gates finishLogin, failLogin and reportNoNetwork.
    everAuthorized_ = true;
    return true;
}

bool QQSessionClient::getUserInfo() {
    std::lock_guard lock(mutex_);
    // The count saturates at kMaxPendingUserInfo: the 65th unanswered call still returns true but
    // adds nothing.
    if (pendingUserInfo_ < kMaxPendingUserInfo) ++pendingUserInfo_;
    return true;
}

// The delegate argument is ignored. Logout clears the session and counts, notifying no one.
void QQSessionClient::logout(std::weak_ptr<QQSessionDelegate> /*delegate*/) {
    std::lock_guard lock(mutex_);
    accessToken_.reset();
    openId_.reset();
    expirationDate_.reset();
    ++logouts_;
}

// --- Session client: driver ---

std::shared_ptr<QQSessionDelegate> QQSessionClient::delegate() const { return delegate_.lock(); }

bool QQSessionClient::authorizing() const {
    std::lock_guard lock(mutex_);
    return authorizing_;
}

std::vector<QQSessionClient::Authorization> QQSessionClient::authorizations() const {
    std::lock_guard lock(mutex_);
    return authorizations_;
}

// Clears the authorizing flag but returns whether authorize was ever called, so failure reports
// are refused before any authorize.
bool QQSessionClient::endAuthorization() {
    std::lock_guard lock(mutex_);
    authorizing_ = false;
    return everAuthorized_;
}

bool QQSessionClient::finishLogin(std::string token, std::string openId, double expirationDate) {
    {
        std::lock_guard lock(mutex_);
        // Needs only some earlier authorize, not one in progress, so a second finishLogin also
        // succeeds and overwrites the session.
        if (!everAuthorized_) return false;
        accessToken_ = std::move(token);
        openId_ = std::move(openId);
        expirationDate_ = expirationDate;
        authorizing_ = false;
    }
    // delegate() locks the weak pointer; the callback runs outside mutex_ and is skipped when the
    // delegate is gone.
    if (const auto target = delegate()) target->onQQLoginFinished();
    return true;
}

bool QQSessionClient::failLogin(bool cancelled) {
    if (!endAuthorization()) return false;
    if (const auto target = delegate()) target->onQQLoginNotFinished(cancelled);
    return true;
}

bool QQSessionClient::reportNoNetwork() {
    if (!endAuthorization()) return false;
    if (const auto target = delegate()) target->onQQNoNetwork();
    return true;
}

std::size_t QQSessionClient::pendingUserInfo() const {
    std::lock_guard lock(mutex_);
    return pendingUserInfo_;
}

bool QQSessionClient::answerUserInfo(const QQUserInfoAnswer& answer) {
    {
        std::lock_guard lock(mutex_);
        // With nothing pending, the answer is refused and the delegate is not called.
        if (pendingUserInfo_ == 0) return false;
        --pendingUserInfo_;
    }
    if (const auto target = delegate()) target->onQQUserInfo(answer);
    return true;
}

std::size_t QQSessionClient::logouts() const {
    std::lock_guard lock(mutex_);
    return logouts_;
}

}  // namespace platform::social
