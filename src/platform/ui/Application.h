#pragma once
// The process's application object: key window, delegate, status bar, icon
// badge, and the overlays (alerts, sheets, browsers) now on screen.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    virtual bool openUrl(Application&, const std::string& /*url*/, const std::string& /*sourceApplication*/) {
        return false;
    }
};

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
};

class Application {
public:
    static Application& shared();
    static void reset();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }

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

    void present(std::shared_ptr<Overlay> overlay) { overlays_.push_back(std::move(overlay)); }
    void dismiss(const Overlay* overlay);
    const std::vector<std::shared_ptr<Overlay>>& overlays() const { return overlays_; }
    template <class T>
    std::shared_ptr<T> topOverlay() const {
        for (auto it = overlays_.rbegin(); it != overlays_.rend(); ++it)
            if (auto typed = std::dynamic_pointer_cast<T>(*it)) return typed;
        return nullptr;
    }

private:
    std::shared_ptr<ApplicationDelegate> delegate_;
    std::shared_ptr<Window> keyWindow_;
    StatusBar statusBar_;
    long badge_ = 0;
    std::vector<std::string> openedUrls_;
    std::optional<AlertKindLook> alertKindLook_;
    unsigned userNotificationTypes_ = 0;
    unsigned remoteNotificationTypes_ = 0;
    std::vector<std::shared_ptr<Overlay>> overlays_;
};

}  // namespace platform::ui
