/*
 * Keeps what start-up registers and connects, records each share, user-record request, cancelled
 * authorisation and returning URL in bounded history queues, and parks shares and log-ins with
 * their callbacks until the driver answers the oldest one. One mutex guards all of this state.
 * Every callback runs only after that lock is released, so a callback may call back into the
 * client. Returning URLs are accepted only when their scheme matches a connected WeChat app id or
 * the QQ callback scheme built from a QQ or QZone app id.
 */
#include "platform/social/ShareServiceClient.h"

#include "platform/core/Text.h"
#include "platform/core/ProcessWide.h"
#include "platform/social/UrlSchemes.h"
#include "platform/store/AtomicFile.h"

namespace platform::social {

namespace {
// A function-local static, so the holder is built on first call; SharedInstance makes the client
// lazily and reset() swaps in a fresh one.
SharedInstance<ShareServiceClient>& instance() {
    static SharedInstance<ShareServiceClient> shared;
    return shared;
}

// Target ids that isWeChatTarget counts as WeChat; share() checks only these against the
// installed-library state.
constexpr int kWeChatSession = 22;
constexpr int kWeChatTimeline = 23;
constexpr int kWeChatFavourite = 37;

// Scene name for stateLines; the trailing "?" covers a value outside the three enumerators.
const char* sceneName(WeChatScene scene) {
    switch (scene) {
        case WeChatScene::All: return "all";
        case WeChatScene::Session: return "session";
        case WeChatScene::Timeline: return "timeline";
    }
    return "?";
}

// One console line per QQ or QZone connection: only the key's SecretMark text appears, and the two
// clients are reported by presence alone. A QQ connection's key always reads "not set", because
// connectQQ stores an empty mark.
std::string describeQQ(const char* name, const std::optional<QQConnection>& c) {
    if (!c) return std::string(name) + ": not connected";
    return std::string(name) + ": app id " + c->appId + ", key " + c->appKey.text() +
           ", message client " + (c->messageClient ? "yes" : "no") + ", session client " +
           (c->sessionClient ? "yes" : "no");
}
}  // namespace

// Each byte is XORed in before the multiply, which is the FNV-1a order; the same bytes always give
// the same hash, whatever path they came from.
std::uint64_t contentHash(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

bool isWeChatTarget(int target) {
    return target == kWeChatSession || target == kWeChatTimeline || target == kWeChatFavourite;
}

ShareServiceClient& ShareServiceClient::shared() { return *instance().get(); }

void ShareServiceClient::reset() { instance().reset(); }

// Only the key's presence and length are kept; a second call overwrites the earlier mark.
void ShareServiceClient::registerApp(std::string_view appKey) {
    std::lock_guard lock(mutex_);
    registration_.registered = true;
    registration_.appKey = SecretMark::of(appKey);
}

// Appends, so several scenes can be connected; every one takes part in scheme matching, but
// weChatMissing asks only the first that has a library.
void ShareServiceClient::connectWeChat(WeChatScene scene, std::string appId, std::string_view appSecret,
                                       std::shared_ptr<WeChatLibrary> library) {
    std::lock_guard lock(mutex_);
    registration_.weChat.push_back({scene, std::move(appId), SecretMark::of(appSecret), std::move(library)});
}

// Replaces any earlier QQ connection wholesale; QQ takes no key, so its mark stays unset.
void ShareServiceClient::connectQQ(std::string appId, std::shared_ptr<QQMessageClient> messageClient,
                                   std::shared_ptr<QQSessionClient> sessionClient) {
    std::lock_guard lock(mutex_);
    registration_.qq = QQConnection{std::move(appId), {}, std::move(messageClient), std::move(sessionClient)};
}

void ShareServiceClient::connectQZone(std::string appId, std::string_view appKey,
                                      std::shared_ptr<QQMessageClient> messageClient,
                                      std::shared_ptr<QQSessionClient> sessionClient) {
    std::lock_guard lock(mutex_);
    registration_.qZone =
        QQConnection{std::move(appId), SecretMark::of(appKey), std::move(messageClient), std::move(sessionClient)};
}

// Every URL is recorded, accepted or not; isConnectedScheme is called with the lock held, as it
// requires.
bool ShareServiceClient::handleOpenUrl(const std::string& url, const std::optional<std::string>& source) {
    std::lock_guard lock(mutex_);
    const bool answer = isConnectedScheme(urlScheme(url));
    receivedUrls_.push({url, source, answer});
    return answer;
}

bool ShareServiceClient::isConnectedScheme(const std::string& scheme) const {
    // A URL without a colon yields an empty scheme; rejecting it here keeps it from matching a
    // WeChat connection whose app id is empty.
    if (scheme.empty()) return false;
    for (const auto& connection : registration_.weChat)
        if (connection.appId == scheme) return true;
    for (const auto* connection : {&registration_.qq, &registration_.qZone})
        if (*connection && qqCallbackScheme((*connection)->appId) == scheme) return true;
    return false;
}

// The file is read once, when the attachment is made; later changes to it don't reach the
// attachment. An empty path or an unreadable file leaves readable false, with zero count and hash.
std::shared_ptr<const Attachment> ShareServiceClient::makeAttachmentFromFile(const std::string& path) const {
    auto attachment = std::make_shared<Attachment>();
    attachment->kind = Attachment::Kind::File;
    attachment->source = path;
    if (!path.empty()) {
        const store::FileContents file = store::readWholeFile(path);
        attachment->readable = file.status == store::ReadStatus::Ok;
        if (attachment->readable) {
            attachment->byteCount = file.bytes.size();
            attachment->contentHash = contentHash(file.bytes);
        }
    }
    return attachment;
}

// The address is kept as given and is never fetched or checked.
std::shared_ptr<const Attachment> ShareServiceClient::makeAttachmentFromUrl(const std::string& address) const {
    auto attachment = std::make_shared<Attachment>();
    attachment->kind = Attachment::Kind::Url;
    attachment->source = address;
    return attachment;
}

ShareRecord ShareServiceClient::makeShareRecord(std::string content, std::string defaultContent,
                                                std::shared_ptr<const Attachment> image, std::string title,
                                                std::string url, std::string description, int mediaType) const {
    return ShareRecord{std::move(content), std::move(defaultContent), std::move(image), std::move(title),
                       std::move(url),     std::move(description),    mediaType};
}

// Decided by the first WeChat connection that has a library; with none, WeChat counts as present
// and WeChat shares stay pending.
bool ShareServiceClient::weChatMissing() const {
    for (const auto& connection : registration_.weChat)
        if (connection.library) return !connection.library->isInstalled();
    return false;
}

// Every share is recorded in the history first. A WeChat target whose library reports it not
// installed fails at once with kErrorAppNotInstalled and is never queued, so reportShareResult
// can't answer it; any other share waits for the driver.
void ShareServiceClient::share(ShareRecord record, int target, std::optional<AuthOptions> authOptions,
                               bool statusBarTips, ResultCallback callback) {
    bool failAtOnce = false;
    {
        std::lock_guard lock(mutex_);
        handed_.push(HandedShare{target, std::move(record), authOptions.has_value(), statusBarTips});
        failAtOnce = isWeChatTarget(target) && weChatMissing();
        if (!failAtOnce) pendingShares_.push(PendingShare{target, std::move(callback)});
    }
    // Runs after the lock is released; callback was not moved on this path, so it still holds the
    // closure.
    if (failAtOnce && callback)
        callback(ShareResult{target, ShareStateFail, ShareError{kErrorAppNotInstalled, "WeChat is not installed"}});
}

// The options are ignored; the target is logged and the callback parked until reportLogin answers
// it.
void ShareServiceClient::getUserInfo(int target, std::optional<AuthOptions> /*authOptions*/,
                                     UserInfoCallback callback) {
    std::lock_guard lock(mutex_);
    userInfoRequests_.push(target);
    pendingLogins_.push(PendingLogin{target, std::move(callback)});
}

// Only recorded; any pending log-in for this target stays queued.
void ShareServiceClient::cancelAuth(int target) {
    std::lock_guard lock(mutex_);
    cancelledAuths_.push(target);
}

ShareRegistration ShareServiceClient::registration() const {
    std::lock_guard lock(mutex_);
    return registration_;
}

std::vector<HandedShare> ShareServiceClient::handedShares() const {
    std::lock_guard lock(mutex_);
    return {handed_.items().begin(), handed_.items().end()};
}

std::optional<HandedShare> ShareServiceClient::lastShare() const {
    std::lock_guard lock(mutex_);
    if (handed_.size() == 0) return std::nullopt;
    return handed_.items().back();
}

std::vector<int> ShareServiceClient::userInfoRequests() const {
    std::lock_guard lock(mutex_);
    return {userInfoRequests_.items().begin(), userInfoRequests_.items().end()};
}

std::vector<int> ShareServiceClient::cancelledAuths() const {
    std::lock_guard lock(mutex_);
    return {cancelledAuths_.items().begin(), cancelledAuths_.items().end()};
}

// Just the addresses of receivedUrls(), in the same oldest-first order.
std::vector<std::string> ShareServiceClient::openedUrls() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> urls;
    for (const auto& received : receivedUrls_.items()) urls.push_back(received.url);
    return urls;
}

std::vector<ReceivedUrl> ShareServiceClient::receivedUrls() const {
    std::lock_guard lock(mutex_);
    return {receivedUrls_.items().begin(), receivedUrls_.items().end()};
}

std::size_t ShareServiceClient::pendingShareCount() const {
    std::lock_guard lock(mutex_);
    return pendingShares_.size();
}

std::size_t ShareServiceClient::pendingLoginCount() const {
    std::lock_guard lock(mutex_);
    return pendingLogins_.size();
}

// The oldest pending share is taken under the lock. errorCode and description reach the callback
// only when state is ShareStateFail; reportShareResult(ShareStateCancel, 5), for example, gives a
// result with no error.
bool ShareServiceClient::reportShareResult(int state, int errorCode, std::optional<std::string> description) {
    std::optional<PendingShare> pending;
    {
        std::lock_guard lock(mutex_);
        pending = pendingShares_.popOldest();
    }
    if (!pending) return false;
    ShareResult result{pending->target, state, std::nullopt};
    if (state == ShareStateFail) result.error = ShareError{errorCode, std::move(description)};
    // Called outside the lock: the closure may share again.
    if (pending->callback) pending->callback(result);
    return true;
}

// On failure the record passed in is dropped and the callback gets an empty UserInfo with
// kErrorLoginFailed; on success no error is set.
bool ShareServiceClient::reportLogin(bool success, std::map<std::string, std::string> rawUserRecord) {
    std::optional<PendingLogin> pending;
    {
        std::lock_guard lock(mutex_);
        pending = pendingLogins_.popOldest();
    }
    if (!pending) return false;
    UserInfo user;
    std::optional<ShareError> error;
    if (success) user.rawData = std::move(rawUserRecord);
    else error = ShareError{kErrorLoginFailed, "authorisation failed"};
    if (pending->callback) pending->callback(success, user, error);
    return true;
}

// Holds the lock for the whole build so the lines show one consistent moment. Shares come from the
// kept history, so ones older than the last kKeptHistory no longer appear.
std::vector<std::string> ShareServiceClient::stateLines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    lines.push_back(std::string("registered: ") + (registration_.registered ? "yes" : "no") + ", key " +
                    registration_.appKey.text());
    for (const auto& c : registration_.weChat)
        lines.push_back(std::string("wechat ") + sceneName(c.scene) + ": app id " + c.appId + ", secret " +
                        c.appSecret.text() + ", library " + (c.library ? "yes" : "no"));
    lines.push_back(describeQQ("qq", registration_.qq));
    lines.push_back(describeQQ("qzone", registration_.qZone));
    for (const auto& handed : handed_.items()) {
        const ShareRecord& r = handed.record;
        // The picture column shows the attachment's path or address, never its bytes; without an
        // image, describe() renders the missing value.
        const std::string picture = r.image ? r.image->source : describe(std::nullopt);
        lines.push_back("shared to " + std::to_string(handed.target) + ": title \"" + r.title + "\", text \"" +
                        r.content + "\", link " + r.url + ", picture " + picture + ", media type " +
                        std::to_string(r.mediaType));
    }
    lines.push_back("pending shares: " + std::to_string(pendingShares_.size()) +
                    ", pending log-ins: " + std::to_string(pendingLogins_.size()));
    return lines;
}

}  // namespace platform::social
