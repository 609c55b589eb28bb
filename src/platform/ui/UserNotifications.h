#pragma once
// Remote-notification registration with the platform: the notification types,
// and from system version 8 on the settings with categories of actions.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

// Type bits of the notifications asked for.
enum NotificationType : int { NotificationTypeBadge = 1, NotificationTypeSound = 2, NotificationTypeAlert = 4 };

enum class NotificationActivationMode { Foreground, Background };

struct NotificationAction {
    std::string identifier;
    std::string title;
    NotificationActivationMode activationMode = NotificationActivationMode::Background;
    bool destructive = false;
    bool authenticationRequired = false;
};

struct NotificationCategory {
    std::string identifier;
    std::vector<NotificationAction> defaultContextActions;
    std::vector<NotificationAction> minimalContextActions;
};

struct UserNotificationSettings {
    int types = 0;
    std::vector<NotificationCategory> categories;
};

// A received notification's dictionary, flattened to texts.
using NotificationPayload = std::map<std::string, std::string>;

// One registration call the application made, in order.
struct RemoteRegistrationCall {
    enum class Kind { UserNotificationSettings, RemoteNotifications, RemoteNotificationTypes };
    Kind kind;
    int types = 0;                                    // RemoteNotificationTypes
    std::optional<UserNotificationSettings> settings;  // UserNotificationSettings
    bool onMainThread = false;
};

}  // namespace platform::ui
