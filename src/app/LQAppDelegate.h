#pragma once
// The application delegate: start-up, the two page sets and tab selection,
// activation and background, returning URLs and push notifications.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "app/Settings.h"
#include "platform/social/QQClients.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "web/PageSetSwitcher.h"

class LQAppDelegate : public platform::ui::ApplicationDelegate,
                      public platform::ui::TabBarControllerDelegate,
                      public PageSetSwitcher,
                      public std::enable_shared_from_this<LQAppDelegate> {
public:
    explicit LQAppDelegate(app::Settings settings) : settings_(std::move(settings)) {}

    bool didFinishLaunching(platform::ui::Application& application, const platform::ui::LaunchOptions& options) override;
    void changeKeyWindowbyPage(bool tabs) override;

    // Activation and background.
    void didBecomeActive(platform::ui::Application& application) override;
    void didEnterBackground(platform::ui::Application& application) override;
    void willEnterForeground(platform::ui::Application& application) override;
    // The main-thread end of the update check.
    void fetchedUpdateInfo(const std::optional<std::string>& data);

    // Returning URLs from the social apps.
    bool openURL(platform::ui::Application& application, const std::string& url,
                 const std::optional<std::string>& sourceApplication) override;
    bool handleOpenURL(platform::ui::Application& application, const std::string& url) override;

    // Push notifications.
    void didRegisterForRemoteNotifications(platform::ui::Application& application, const std::string& deviceToken) override;
    void didReceiveRemoteNotification(platform::ui::Application& application,
                                      const platform::ui::NotificationPayload& notification) override;
    void handleActionWithIdentifier(platform::ui::Application& application, const std::string& identifier,
                                    const platform::ui::NotificationPayload& notification,
                                    std::function<void()> completion) override;
    void didSelectTab(platform::ui::TabBarController& controller, int index) override;

    std::shared_ptr<platform::ui::Window> window;
    std::shared_ptr<platform::ui::TabBarController> tabBarController;
    std::array<std::shared_ptr<platform::ui::NavigationController>, 5> navTabItems;
    std::shared_ptr<platform::ui::NavigationController> launchItem;

    const app::Settings& settings() const { return settings_; }

    // The tab's start address: the mobile site root followed by the tab's path.
    static std::string tabStartAddress(int index);

private:
    void setupFilteredCache();
    void runApp();
    void setupStatistics();
    void ModifyUseragent();
    void setupShare();
    void setupPushWithOptions(const platform::ui::LaunchOptions& options);
    bool routeReturningUrl(const std::string& url, const std::optional<std::string>& sourceApplication);
    void styleNavigationBar(platform::ui::NavigationController& nav) const;

    app::Settings settings_;
    // The two parts of the QQ client library, connected to the share client at start-up.
    std::shared_ptr<platform::social::QQMessageClient> qqMessageClient_;
    std::shared_ptr<platform::social::QQSessionClient> qqSessionClient_;
};
