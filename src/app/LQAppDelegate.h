#pragma once
// The application delegate: start-up, the two page sets and tab selection.
#include <array>
#include <memory>

#include "app/Settings.h"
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
    // The push client attaches here (it registers under gStrToken).
    void setupPushWithOptions(const platform::ui::LaunchOptions& options);
    void styleNavigationBar(platform::ui::NavigationController& nav) const;

    app::Settings settings_;
};
