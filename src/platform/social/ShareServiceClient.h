#pragma once
// Simulated share service client. Start-up registers it and connects the WeChat,
// QQ and QZone targets; the share service hands it records to share and asks it
// for the WeChat user record. The driver face plays the outside world: it reads
// what was handed over and answers the oldest pending share or log-in.
// Answers are kept in bounded queues: a client that never answers leaks nothing.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/social/BoundedQueue.h"
#include "platform/social/QQClients.h"
#include "platform/social/SecretMark.h"
#include "platform/social/ShareRecord.h"
#include "platform/social/WeChatLibrary.h"

namespace platform::social {

enum class WeChatScene { All, Session, Timeline };

struct WeChatConnection {
    WeChatScene scene = WeChatScene::All;
    std::string appId;
    SecretMark appSecret;
    std::shared_ptr<WeChatLibrary> library;
};

struct QQConnection {
    std::string appId;
    SecretMark appKey;  // QZone only
    std::shared_ptr<QQMessageClient> messageClient;
    std::shared_ptr<QQSessionClient> sessionClient;
};

struct ShareRegistration {
    bool registered = false;
    SecretMark appKey;
    std::vector<WeChatConnection> weChat;
    std::optional<QQConnection> qq;
    std::optional<QQConnection> qZone;
};

// A returning URL as it reached the client, with its answer.
struct ReceivedUrl {
    std::string url;
    std::optional<std::string> sourceApplication;
    bool answer = false;
};

// A share as it reached the client.
struct HandedShare {
    int target = 0;
    ShareRecord record;
    bool withAuthOptions = false;
    bool statusBarTips = false;
};

class ShareServiceClient {
public:
    using ResultCallback = std::function<void(const ShareResult&)>;
    using UserInfoCallback = std::function<void(bool success, const UserInfo&, const std::optional<ShareError>&)>;

    static constexpr std::size_t kMaxPending = 32;
    static constexpr std::size_t kKeptHistory = 32;

    static ShareServiceClient& shared();
    static void reset();

    // Registration face (start-up).
    void registerApp(std::string_view appKey);
    void connectWeChat(WeChatScene scene, std::string appId, std::string_view appSecret,
                       std::shared_ptr<WeChatLibrary> library);
    void connectQQ(std::string appId, std::shared_ptr<QQMessageClient> messageClient,
                   std::shared_ptr<QQSessionClient> sessionClient);
    void connectQZone(std::string appId, std::string_view appKey, std::shared_ptr<QQMessageClient> messageClient,
                      std::shared_ptr<QQSessionClient> sessionClient);
    // A returning URL: true when its scheme is the connected WeChat application id
    // or the QQ callback scheme ("QQ" + the QQ id as 8 upper-case hex digits).
    bool handleOpenUrl(const std::string& url, const std::optional<std::string>& sourceApplication = std::nullopt);

    // Share face.
    std::shared_ptr<const Attachment> makeAttachmentFromFile(const std::string& path) const;
    std::shared_ptr<const Attachment> makeAttachmentFromUrl(const std::string& address) const;
    ShareRecord makeShareRecord(std::string content, std::string defaultContent,
                                std::shared_ptr<const Attachment> image, std::string title, std::string url,
                                std::string description, int mediaType) const;
    // A WeChat share while the connected library reports WeChat missing fails at once.
    void share(ShareRecord record, int target, std::optional<AuthOptions> authOptions, bool statusBarTips,
               ResultCallback callback);
    void getUserInfo(int target, std::optional<AuthOptions> authOptions, UserInfoCallback callback);
    void cancelAuth(int target);

    // Driver face.
    ShareRegistration registration() const;
    std::vector<HandedShare> handedShares() const;  // the last kKeptHistory, oldest first
    std::optional<HandedShare> lastShare() const;
    std::vector<int> userInfoRequests() const;
    std::vector<int> cancelledAuths() const;
    std::vector<std::string> openedUrls() const;
    std::vector<ReceivedUrl> receivedUrls() const;  // the last kKeptHistory, oldest first
    std::size_t pendingShareCount() const;
    std::size_t pendingLoginCount() const;
    // Answer the oldest pending share / log-in; false when none is pending.
    bool reportShareResult(int state, int errorCode = 0, std::optional<std::string> description = std::nullopt);
    bool reportLogin(bool success, std::map<std::string, std::string> rawUserRecord = {});
    // Readable lines for the console, secrets masked.
    std::vector<std::string> stateLines() const;

private:
    struct PendingShare {
        int target;
        ResultCallback callback;
    };
    struct PendingLogin {
        int target;
        UserInfoCallback callback;
    };

    bool weChatMissing() const;
    // The caller holds mutex_.
    bool isConnectedScheme(const std::string& scheme) const;

    mutable std::mutex mutex_;
    ShareRegistration registration_;
    BoundedQueue<HandedShare> handed_{kKeptHistory};
    BoundedQueue<int> userInfoRequests_{kKeptHistory};
    BoundedQueue<int> cancelledAuths_{kKeptHistory};
    BoundedQueue<ReceivedUrl> receivedUrls_{kKeptHistory};
    BoundedQueue<PendingShare> pendingShares_{kMaxPending};
    BoundedQueue<PendingLogin> pendingLogins_{kMaxPending};
};

bool isWeChatTarget(int target);

}  // namespace platform::social
