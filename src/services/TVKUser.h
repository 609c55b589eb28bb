#pragma once
// The user object. It keeps the device identifier, a UUID made once and kept in
// the keychain, and carries a QQ log-in: it drives the QQ session client through
// an authorisation, keeps the session (access token in the keychain, open id and
// expiry in the user defaults), fetches the QQ user record and hands the
// outcome to a completion. Around it: a saved-session restore, a log-out, the
// address of the web log-in page that carries the QQ session, and a share of a
// link to QZone. Main thread only.
//
// It is the delegate of both QQ clients: the message client's requests,
// responses and online states, and the session client's interface requests and
// responses, are accepted and change nothing.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/social/QQClients.h"

#include "platform/social/QQClients.h"

inline const std::string kDeviceIdService = "com.quellbright.quellbright2";
inline const std::string kDeviceIdAccount = "user";

// The saved QQ session. The access token is a keychain item (service
// kDeviceIdService, this account); the rest are user-default keys.
inline const std::string kQQTokenKey = "QQToken";
inline const std::string kQQOpenIdKey = "QQOpenID";
inline const std::string kQQExpirationDateKey = "QQExpirationDate";
inline const std::string kQQNickNameKey = "QQNickName";
inline const std::string kQQFigureUrlKey = "QQFigureUrl";

// "nickname", "openid" and "figureurl"; an entry without a value is left out.
using QQLoginData = std::map<std::string, std::string>;
using QQLoginHandler = std::function<void(bool loggedIn, const std::optional<QQLoginData>& data)>;

class TVKUser : public platform::social::QQSessionDelegate,
                public platform::social::QQMessageDelegate,
                public std::enable_shared_from_this<TVKUser> {
public:
    static std::shared_ptr<TVKUser> sharedUser();
    static void resetShared();

    // --- Device identifier ---
    // The cached identifier, else the keychain's, else a new one written there.
    // None only when no UUID can be made.
    std::optional<std::string> getUUID();
    // A new identifier replaces the keychain item and the cached value.
    std::optional<std::string> resetUUID();

    // --- QQ log-in ---
    // Made on first use, with the QQ application id and this object as delegate.
    std::shared_ptr<platform::social::QQSessionClient> qqSession();
    void setQQSession(std::shared_ptr<platform::social::QQSessionClient> session) { qqSession_ = std::move(session); }
    const std::vector<std::string>& permissions() const { return permissions_; }
    const QQLoginHandler& completionHandler() const { return completionHandler_; }
    nlohmann::ordered_json& userInfo() { return userInfo_; }

    // Restores a saved session whose expiry is later than now; answers whether
    // the session client then counts it valid.
    bool loadSavedSession();
    void loginQQWithCompletionHandler(QQLoginHandler handler);
    // Hands the saved session to the session client and logs it out; the saved
    // values stay. Always true.
    bool logout();
    void callCompletionHandlerStatus(bool status, const std::optional<QQLoginData>& data) const;

    // A text-only panel on the application's last window, hidden after `timeout` seconds.
    void showStatusString(const std::string& text, double timeout = 1.0);
    // Hides the topmost panel of the application's last window.
    void hideHUD();

    // The web log-in address that carries the QQ session back to the site:
    // ckurl = ret, the device identifier, and the log-in text with the token,
    // the open id and every entry of the user record.
    std::string composeLoginUrl(const std::string& ret);

    // Shares a link to QZone: at once with a valid or restorable session,
    // otherwise after a successful log-in.
    void addShareToQQZone(const std::string& url, const std::string& title, const std::string& description,
                          const std::string& image);
    void internalAddShareToQQZone(const std::string& url, const std::string& title, const std::string& description,
                                  const std::string& image);

    // --- Session client delegate ---
    void onQQLoginFinished() override;
    void onQQLoginNotFinished(bool cancelled) override;
    void onQQNoNetwork() override;
    void onQQUserInfo(const platform::social::QQUserInfoAnswer& answer) override;

private:
    std::optional<std::string> makeAndStore();

    std::vector<std::string> permissions_;
    QQLoginHandler completionHandler_;
    std::optional<std::string> uuid_;
    nlohmann::ordered_json userInfo_ = nlohmann::ordered_json::object();
    std::shared_ptr<platform::social::QQSessionClient> qqSession_;
};
