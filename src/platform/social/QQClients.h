#pragma once
// Simulated QQ client library.
//
// The message client takes the URLs by which QQ returns, together with a
// delegate that hears what they carry, and sends link messages to QZone.
// The session client answers whether it can handle a returning URL and handles
// it; an instance made with an application id and a delegate also drives a QQ
// log-in: it keeps the session (access token, open id, expiry), starts the
// authorisation and asks for the user's information. The driver face plays
// the QQ app and its servers: the log-in finishes or fails, the user record
// arrives. Everything the app asks is recorded.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform::social {

// What arrives with a returning QQ URL.
struct QQMessage {
    std::string url;
};

// Told about what QQ sends back through a returning URL.
class QQMessageDelegate {
public:
    virtual ~QQMessageDelegate() = default;
    virtual void onQQRequest(const QQMessage& /*request*/) {}
    virtual void onQQResponse(const QQMessage& /*response*/) {}
    virtual void onQQOnlineState(const std::map<std::string, std::string>& /*states*/) {}
};

// A link shared to QZone: target address, title, description, preview picture address.
struct QQLinkMessage {
    std::string url;
    std::string title;
    std::string description;
    std::string previewImageUrl;
};

class QQMessageClient {
public:
    // The client the app's own code talks to (the library's class-level face).
    static std::shared_ptr<QQMessageClient> shared();
    static void reset();

    // Records the URL and tells the delegate: a URL of the form "…://request…"
    // carries a request, "…://online…" an online-state answer, any other a
    // response. The delegate is held only for the call. Always true.
    bool handleOpenUrl(const std::string& url, std::weak_ptr<QQMessageDelegate> delegate);
    // Sends a link message to QZone; the answer code (0, sent) is recorded too.
    int sendToQZone(const QQLinkMessage& message);

    struct HandedUrl {
        std::string url;
        bool withDelegate = false;
        // What the delegate was told: "request", "response" or "online"; "" without a delegate.
        std::string told;
    };
    std::vector<HandedUrl> handedUrls() const;
    std::vector<QQLinkMessage> sentToQZone() const;

private:
    mutable std::mutex mutex_;
    std::vector<HandedUrl> handed_;
    std::vector<QQLinkMessage> sent_;
};

// The user-information answer: a return code (0 success) and the user's data.
struct QQUserInfoAnswer {
    int retCode = 0;
    nlohmann::ordered_json data = nlohmann::ordered_json::object();
};

// Told how a log-in driven by a session client goes.
class QQSessionDelegate {
public:
    virtual ~QQSessionDelegate() = default;
    virtual void onQQLoginFinished() = 0;
    virtual void onQQLoginNotFinished(bool cancelled) = 0;
    virtual void onQQNoNetwork() = 0;
    virtual void onQQUserInfo(const QQUserInfoAnswer& answer) = 0;
    // Requests and responses of the client's application interface.
    virtual bool onQQApiRequest(const QQMessage& /*request*/) { return true; }
    virtual bool onQQApiResponse(const QQMessage& /*response*/) { return true; }
};

class QQSessionClient {
public:
    explicit QQSessionClient(std::string appId = {}) : appId_(std::move(appId)) {}
    // A client that drives log-ins for `delegate` (held weakly). It becomes the
    // client the driver answers: latest().
    static std::shared_ptr<QQSessionClient> create(std::string appId, std::weak_ptr<QQSessionDelegate> delegate);
    // The latest client made by create() that is still alive.
    static std::shared_ptr<QQSessionClient> latest();
    static void reset();

    // App face: returning URLs.
    bool canHandleOpenUrl(const std::string& url);
    bool handleOpenUrl(const std::string& url);
    const std::string& appId() const { return appId_; }

    // App face: the session. The expiry is a date in seconds since 1970.
    std::optional<std::string> accessToken() const;
    std::optional<std::string> openId() const;
    std::optional<double> expirationDate() const;
    void setAccessToken(std::optional<std::string> token);
    void setOpenId(std::optional<std::string> openId);
    void setExpirationDate(std::optional<double> date);
    // A non-empty access token whose expiry is later than now (wallNow()).
    bool isSessionValid() const;
    // Leaves for the QQ app (or its log-in page in the browser); true when it could.
    bool authorize(const std::vector<std::string>& permissions, bool inBrowser);
    // Asks QQ for the user's information; the answer reaches the delegate. True when sent.
    bool getUserInfo();
    // Ends the session: token, open id and expiry are forgotten.
    void logout(std::weak_ptr<QQSessionDelegate> delegate);

    // Driver face: the answers of the two URL calls above (default: can handle, handled).
    void setCanHandle(bool canHandle);
    void setHandleAnswer(bool answer);
    std::vector<std::string> askedUrls() const;
    std::vector<std::string> handledUrls() const;
    // The same with what each call answered, the last 64, oldest first.
    struct AnsweredUrl {
        std::string url;
        bool answer = false;
    };
    std::vector<AnsweredUrl> canHandleCalls() const;
    std::vector<AnsweredUrl> handleCalls() const;

    // Driver face: the QQ app and servers. Each tells the delegate on the calling
    // (main) thread; false when there is nothing to answer.
    struct Authorization {
        std::vector<std::string> permissions;
        bool inBrowser = false;
    };
    bool authorizing() const;
    std::vector<Authorization> authorizations() const;
    // The log-in finishes with this session (the session is set first). An answer may come
    // again after the log-in ended, as the QQ app may answer more than once; false only
    // when no log-in was ever started.
    bool finishLogin(std::string token, std::string openId, double expirationDate);
    bool failLogin(bool cancelled);
    bool reportNoNetwork();
    std::size_t pendingUserInfo() const;
    bool answerUserInfo(const QQUserInfoAnswer& answer);
    std::size_t logouts() const;

private:
    std::shared_ptr<QQSessionDelegate> delegate() const;
    // Ends the log-in under way; false when none was ever started.
    bool endAuthorization();

    const std::string appId_;
    std::weak_ptr<QQSessionDelegate> delegate_;
    mutable std::mutex mutex_;
    bool canHandle_ = true;
    bool handleAnswer_ = true;
    std::vector<AnsweredUrl> asked_;
    std::vector<AnsweredUrl> handled_;
    std::optional<std::string> accessToken_;
    std::optional<std::string> openId_;
    std::optional<double> expirationDate_;
    std::vector<Authorization> authorizations_;
    bool authorizing_ = false;
    bool everAuthorized_ = false;
    std::size_t pendingUserInfo_ = 0;
    std::size_t logouts_ = 0;
};

}  // namespace platform::social
