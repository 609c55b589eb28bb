/*
 * Registers the application for remote notifications in one of two ways and reads integer user
 * defaults; both registration functions pass the same badge, sound and alert type mask to the
 * shared application.
 */
#include "app/PushRegistration.h"

#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"

namespace ui = platform::ui;

namespace {
// The three notification types combined with bitwise or, used unchanged by both registration
// paths.
constexpr int kPushTypes = ui::NotificationTypeBadge | ui::NotificationTypeSound | ui::NotificationTypeAlert;
}

long long loadIntegerDefault(const std::string& key) { return platform::store::UserDefaults::standard().integerForKey(key); }

void registerPushWithSettings() {
    ui::NotificationAction accept;
    accept.identifier = "ACCEPT_IDENTIFIER";
    accept.title = "Accept";
    accept.activationMode = ui::NotificationActivationMode::Foreground;
    accept.destructive = false;
    accept.authenticationRequired = false;

    ui::NotificationCategory invite;
    invite.identifier = "INVITE_CATEGORY";
    // The invite category offers the one accept action in both the default and the minimal
    // context, which opens the application in the foreground without a destructive style or
    // authentication.
    invite.defaultContextActions = {accept};
    invite.minimalContextActions = {accept};

    auto& application = ui::Application::shared();
    // The notification settings are handed over before remote notifications are requested.
    application.registerUserNotificationSettings({kPushTypes, {invite}});
    application.registerForRemoteNotifications();
}

void registerPushWithTypes() { ui::Application::shared().registerForRemoteNotificationTypes(kPushTypes); }
