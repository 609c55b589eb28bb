// The QQ log-in of the user object: authorisation, the saved session, the
// user record and the status panel.
#include "platform/core/WallClock.h"
#include "platform/runloop/RunLoop.h"
#include "platform/store/Keychain.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressPanels.h"
#include "services/ServiceSettings.h"
#include "services/QQUserRecord.h"
#include "services/TVKUser.h"

namespace social = platform::social;
using platform::store::UserDefaults;

namespace {

const std::vector<std::string> kQQPermissions{"get_user_info", "get_simple_userinfo", "add_share"};

constexpr double kWaitPanelSeconds = 10;

// Plain key-value setting: a missing value removes the key.
void writeDefault(const std::string& key, const std::optional<std::string>& value) {
    if (value) UserDefaults::standard().setObject(key, *value);
    else UserDefaults::standard().removeObject(key);
}

void writeDate(const std::string& key, std::optional<double> date) {
    if (date) UserDefaults::standard().setObject(key, *date);
    else UserDefaults::standard().removeObject(key);
}

std::optional<std::string> readText(const std::string& key) {
    const auto value = UserDefaults::standard().objectForKey(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// A date is kept as seconds since 1970; anything else is no date.
std::optional<double> readDate(const std::string& key) {
    const auto value = UserDefaults::standard().objectForKey(key);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}

// The access token is a secret: it lives in the keychain, never in the defaults.
void writeToken(const std::optional<std::string>& token) {
    const auto keychain = platform::store::Keychain::shared();
    if (token && !token->empty()) keychain->write(*token, kDeviceIdService, kQQTokenKey);
    else keychain->remove(kDeviceIdService, kQQTokenKey);
}

std::optional<std::string> readToken() { return platform::store::Keychain::shared()->read(kDeviceIdService, kQQTokenKey); }

// Hands the saved session to the session client.
void restoreInto(social::QQSessionClient& session, std::optional<double> expiry) {
    session.setAccessToken(readToken());
    session.setOpenId(readText(kQQOpenIdKey));
    session.setExpirationDate(expiry);
}

// The application's last window: this platform has one, the key window.
std::shared_ptr<platform::ui::View> lastWindowView() {
    const auto window = platform::ui::Application::shared().keyWindow();
    return window ? window->view() : nullptr;
}

void hideLastWindowPanel() {
    if (const auto view = lastWindowView()) platform::ui::hideTopPanel(*view);
}

}  // namespace

std::shared_ptr<social::QQSessionClient> TVKUser::qqSession() {
    if (!qqSession_) {
        qqSession_ = social::QQSessionClient::create(services::serviceSettings().qqAppId, weak_from_this());
        permissions_ = kQQPermissions;
    }
    return qqSession_;
}

bool TVKUser::loadSavedSession() {
    const auto expiry = readDate(kQQExpirationDateKey);
    // An expiry equal to now has already passed.
    if (!expiry || !(*expiry > platform::wallNow())) return false;
    const auto session = qqSession();
    restoreInto(*session, expiry);
    return session->isSessionValid();
}

void TVKUser::loginQQWithCompletionHandler(QQLoginHandler handler) {
    completionHandler_ = std::move(handler);
    const auto session = qqSession();
    session->authorize(permissions_, false);
}

bool TVKUser::logout() {
    const auto session = qqSession();
    restoreInto(*session, readDate(kQQExpirationDateKey));
    session->logout(weak_from_this());
    return true;
}

void TVKUser::callCompletionHandlerStatus(bool status, const std::optional<QQLoginData>& data) const {
    // The handler stays stored: a later outcome calls it again.
    if (completionHandler_) completionHandler_(status, data);
}

void TVKUser::showStatusString(const std::string& text, double timeout) {
    if (const auto view = lastWindowView())
        platform::ui::showPanel(view, platform::ui::ProgressPanel::Mode::Text, text);
    // Never cancelled: it hides whatever panel is topmost when it runs.
    platform::RunLoop::main().schedule(timeout, hideLastWindowPanel);
}

void TVKUser::hideHUD() { hideLastWindowPanel(); }

// --- Session client delegate ---

void TVKUser::onQQLoginFinished() {
    const auto session = qqSession();
    writeToken(session->accessToken());
    writeDefault(kQQOpenIdKey, session->openId());
    writeDate(kQQExpirationDateKey, session->expirationDate());
    showStatusString("请稍候...", kWaitPanelSeconds);
    session->getUserInfo();
}

void TVKUser::onQQLoginNotFinished(bool cancelled) {
    showStatusString(cancelled ? "登录取消" : "登录失败");
    callCompletionHandlerStatus(false, std::nullopt);
}

void TVKUser::onQQNoNetwork() {
    showStatusString("登录失败");
    callCompletionHandlerStatus(false, std::nullopt);
}

void TVKUser::onQQUserInfo(const social::QQUserInfoAnswer& answer) {
    hideHUD();
    userInfo_ = nlohmann::ordered_json::object();
    if (answer.retCode == 0 && answer.data.is_object())
        for (const auto& [key, value] : answer.data.items()) userInfo_[key] = value;
    const auto nickname = services::userRecordText(userInfo_, "nickname");
    const auto figureUrl = services::userRecordText(userInfo_, "figureurl_qq_1");
    writeDefault(kQQNickNameKey, nickname);
    writeDefault(kQQFigureUrlKey, figureUrl);
    const auto openId = readText(kQQOpenIdKey);

    QQLoginData data;
    if (nickname) data["nickname"] = *nickname;
    if (openId) data["openid"] = *openId;
    if (figureUrl) data["figureurl"] = *figureUrl;
    showStatusString("登录成功");
    callCompletionHandlerStatus(true, data);
}
