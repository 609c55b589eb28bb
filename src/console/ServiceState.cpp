/*
 * Builds the JSON for the QQ log-in state, the notification types and a screen's progress panels.
 * addServiceState fills the "notificationTypes" and "qq" keys of a state object. It reads them
 * from the shared application, the latest session client, the message client's QZone history, the
 * saved keychain and defaults entries, and the key window's panels. addScreenPanels writes
 * "panels", "settings" and "labels" into one screen's object, and sets the last two to null for
 * any screen that is not a SettingsViewController. The live session token and the saved keychain
 * token are reported only as whether they are present.
 */
#include "console/ServiceState.h"

#include "console/JsonValues.h"
#include "console/SettingsState.h"
#include "platform/social/QQClients.h"
#include "platform/store/Keychain.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressPanels.h"
#include "services/TVKUser.h"
#include "web/SettingsViewController.h"

namespace console {

using nlohmann::json;
namespace social = platform::social;

namespace {

// Collects the label text of each direct subview that is a ProgressPanel, in subview order, and
// skips every other subview; a view with no panels gives an empty array, not null.
json panelLabels(const platform::ui::View& view) {
    json labels = json::array();
    for (const auto& subview : view.subviews())
        if (const auto panel = std::dynamic_pointer_cast<platform::ui::ProgressPanel>(subview))
            labels.push_back(panel->labelText());
    return labels;
}

// A key missing from the standard defaults becomes JSON null, so each saved field still appears in
// the output.
json savedDefault(const std::string& key) {
    const auto value = platform::store::UserDefaults::standard().objectForKey(key);
    return value ? *value : json(nullptr);
}

// The session client keeps the token: only whether one is set is shown.
json sessionJson(const social::QQSessionClient& session) {
    // Authorizations are reported as a count and not as their contents, and a missing expiration
    // date becomes null.
    return {{"authorizing", session.authorizing()},
            {"authorizations", session.authorizations().size()},
            {"pendingUserInfo", session.pendingUserInfo()},
            {"logouts", session.logouts()},
            {"tokenSet", session.accessToken().has_value()},
            {"openId", optionalJson(session.openId())},
            {"expirationDate", session.expirationDate() ? json(*session.expirationDate()) : json(nullptr)},
            {"valid", session.isSessionValid()}};
}

}  // namespace

void addServiceState(json& state) {
    const auto& application = platform::ui::Application::shared();
    state["notificationTypes"] = {{"user", application.currentUserNotificationTypes()},
                                  {"remote", application.enabledRemoteNotificationTypes()}};
    // latest() may give no session; the "session" entry below is then null rather than an empty
    // object.
    const auto session = social::QQSessionClient::latest();
    json qzone = json::array();
    for (const auto& message : social::QQMessageClient::shared()->sentToQZone())
        qzone.push_back({{"url", message.url}, {"title", message.title}, {"description", message.description},
                         {"image", message.previewImageUrl}});
    // Without a key window, "windowPanels" is an empty array.
    const auto window = application.keyWindow();
    // The saved token is looked up in the keychain under kDeviceIdService and kQQTokenKey only to
    // test that it exists. The four defaults go through savedDefault.
    state["qq"] = {
        {"session", session ? sessionJson(*session) : json(nullptr)},
        {"saved",
         {{"tokenSet", platform::store::Keychain::shared()->read(kDeviceIdService, kQQTokenKey).has_value()},
          {"openId", savedDefault(kQQOpenIdKey)},
          {"expirationDate", savedDefault(kQQExpirationDateKey)},
          {"nickName", savedDefault(kQQNickNameKey)},
          {"figureUrl", savedDefault(kQQFigureUrlKey)}}},
        {"sentToQZone", qzone},
        {"windowPanels", window ? panelLabels(*window->view()) : json::array()},
    };
}

void addScreenPanels(json& out, const std::shared_ptr<platform::ui::ViewController>& screen) {
    // Panels are read only from a loaded view, so reading never builds one; an unloaded screen
    // gives null, where a loaded view without panels gives an empty array.
    out["panels"] = screen->isViewLoaded() ? panelLabels(*screen->view()) : json(nullptr);
    const auto settings = std::dynamic_pointer_cast<SettingsViewController>(screen);
    // Any other screen still gets both keys, set to null, so every screen object carries the same
    // keys.
    if (!settings) {
        out["labels"] = nullptr;
        out["settings"] = nullptr;
        return;
    }
    out["settings"] = settingsScreenJson(*settings);
    // Outlets are weak pointers: a label that has already been released reads as null instead of
    // as text.
    const auto text = [](const std::weak_ptr<platform::ui::Label>& outlet) {
        const auto label = outlet.lock();
        return label ? json(label->text()) : json(nullptr);
    };
    out["labels"] = {{"labelCurVer", text(settings->labelCurVer)}, {"labelMessage", text(settings->labelMessage)}};
}

}  // namespace console
