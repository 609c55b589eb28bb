#pragma once
// The process's application object: key window, delegate, status bar, icon
// badge, and the overlays (alerts, sheets, browsers) now on screen.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/AlertLook.h"
#include "platform/ui/UserNotifications.h"
#include "platform/ui/Window.h"

namespace platform::ui {

class Application;

using LaunchOptions = std::map<std::string, std::string>;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunching(Application& application, const LaunchOptions& options) = 0;
    virtual void didBecomeActive(Application&) {}
    virtual void willResignActive(Application&) {}
    virtual void didEnterBackground(Application&) {}
    virtual void willEnterForeground(Application&) {}
    virtual void willTerminate(Application&) {}
    // A URL by which another application returns; the answer goes back to the platform.
    virtual bool openURL(Application&, const std::string& /*url*/, const std::optional<std::string>& /*sourceApplication*/) {
        return false;
    }
    // The same for platforms that call the older callback without a source application.
    virtual bool handleOpenURL(Application&, const std::string& /*url*/) { return false; }
    virtual void didRegisterForRemoteNotifications(Application&, const std::string& /*deviceToken*/) {}
    virtual void didRegisterUserNotificationSettings(Application&, const UserNotificationSettings&) {}
    virtual void didReceiveRemoteNotification(Application&, const NotificationPayload&) {}
    virtual void handleActionWithIdentifier(Application&, const std::string& /*identifier*/, const NotificationPayload&,
                                            std::function<void()> completion) {
        if (completion) completion();
    }
};

enum class ApplicationState { Inactive, Active, Background };

// The look set for the handler-alert kind as a whole; alerts made afterwards start from it.
struct AlertKindLook {
    double shadowRadius = 0;
    Colour background{1, 1, 1, 1};
};

struct StatusBar {
    bool hidden = false;
    std::string lastAnimation;  // "none", "fade" or "slide"
    bool networkActivityIndicator = false;
};

// Something shown above the windows' content until the user closes it.
class Overlay {
public:
    virtual ~Overlay() = default;
    virtual std::string kind() const = 0;
    // What an alert shows (texts, buttons, look); none for other overlays.
    virtual std::optional<AlertRecord> alertRecord() const { return std::nullopt; }
};

class Application {
public:
    static Application& shared();
    static void reset();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }

    // Life cycle, driver face: the platform reports each change to the delegate.
    // False (and nothing told) when the change is not possible from the current state.
    ApplicationState state() const { return state_; }
    bool becomeActive();     // inactive -> active
    bool resignActive();     // active -> inactive
    bool enterBackground();  // active or inactive -> background, resigning first when active
    bool enterForeground();  // background -> inactive -> active
    bool willEnterForeground();  // background -> inactive only; becomeActive follows
    // Another application opens a URL of ours; `legacyCallback` uses the older
    // callback, which carries no source application.
    bool openReturningUrl(const std::string& url, const std::optional<std::string>& sourceApplication,
                          bool legacyCallback = false);

    // Remote-notification registration, recorded for the driver (last kMaxRegistrationCalls).
    // Any thread: the push client's re-registration may run on a thread of its own.
    static constexpr std::size_t kMaxRegistrationCalls = 32;
    void registerUserNotificationSettings(UserNotificationSettings settings);
    void registerForRemoteNotifications();
    void registerForRemoteNotificationTypes(int types);
    std::vector<RemoteRegistrationCall> registrationCalls() const;

    void setKeyWindow(std::shared_ptr<Window> window) { keyWindow_ = std::move(window); }
    std::shared_ptr<Window> keyWindow() const { return keyWindow_; }

    StatusBar& statusBar() { return statusBar_; }
    void setStatusBarHidden(bool hidden, std::string animation) {
        statusBar_.hidden = hidden;
        statusBar_.lastAnimation = std::move(animation);
    }
    long badgeNumber() const { return badge_; }
    void setBadgeNumber(long badge) { badge_ = badge; }

    // Asks the system to open an address (another application or the browser).
    // Recorded for the driver, the last kMaxOpenedUrls kept.
    static constexpr std::size_t kMaxOpenedUrls = 32;
    void openURL(std::string address);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    const std::optional<AlertKindLook>& alertKindLook() const { return alertKindLook_; }
    void setAlertKindLook(AlertKindLook look) { alertKindLook_ = look; }

    // Notification types the user allows (badge 1, sound 2, alert 4): those of the
    // current user-notification settings (system version 8 on) and the enabled
    // remote-notification types (before 8). The driver sets them; 0 at start.
    unsigned currentUserNotificationTypes() const { return userNotificationTypes_; }
    void setCurrentUserNotificationTypes(unsigned types) { userNotificationTypes_ = types; }
    unsigned enabledRemoteNotificationTypes() const { return remoteNotificationTypes_; }
    void setEnabledRemoteNotificationTypes(unsigned types) { remoteNotificationTypes_ = types; }

    void present(std::shared_ptr<Overlay> overlay);
    void dismiss(const Overlay* overlay);
    const std::vector<std::shared_ptr<Overlay>>& overlays() const { return overlays_; }
    // Every alert presented, in order, as it was at that moment: the last
    // kKeptAlerts, their title and message cut like log lines.
    static constexpr std::size_t kKeptAlerts = 64;
    const std::deque<AlertRecord>& shownAlerts() const { return shownAlerts_; }
    template <class T>
    std::shared_ptr<T> topOverlay() const {
        for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
            if (auto typed = std::dynamic_pointer_cast<T>(*it)) return typed;
        return nullptr;
    }

private:
    void recordRegistration(RemoteRegistrationCall call);

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::shared_ptr<Window> keyWindow_;
    StatusBar statusBar_;
    long badge_ = 0;
    ApplicationState state_ = ApplicationState::Inactive;
    mutable std::mutex registrationMutex_;
    std::vector<RemoteRegistrationCall> registrationCalls_;
    std::vector<std::string> openedUrls_;
    std::optional<AlertKindLook> alertKindLook_;
    unsigned userNotificationTypes_ = 0;
    unsigned remoteNotificationTypes_ = 0;
    std::vector<std::shared_ptr<Overlay>> overlays_;
    std::deque<AlertRecord> shownAlerts_;
};

}  // namespace platform::ui
