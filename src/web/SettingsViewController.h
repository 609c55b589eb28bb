#pragma once
// The settings screen: a table of static rows laid out by the storyboard
// "settings". It shows the installed version and whether push notifications are
// on, and offers four rows: check for an update (2), clear the cache (3), the
// about page (4) and the feedback screen (5). Its two background tasks hold the
// screen weakly: a screen left while they run drops their result.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

class SettingsViewController : public platform::ui::TableViewController {
public:
    // A static row of the layout; `outlet` names the label it carries, if any.
    struct Row {
        std::string text;
        std::optional<std::string> outlet;
    };
    using Layout = std::vector<std::vector<Row>>;

    // The initial screen of the storyboard "settings"; none (and a log line)
    // when the storyboard is missing or malformed.
    static std::shared_ptr<SettingsViewController> instantiateFromStoryboard();
    explicit SettingsViewController(Layout layout) : layout_(std::move(layout)) {}

    std::string kind() const override { return "settings"; }

    // Outlets, connected when the view is built.
    std::weak_ptr<platform::ui::Label> labelCurVer;
    std::weak_ptr<platform::ui::Label> labelMessage;

    // Row 2: fetches the update description (three tries at most) in the background.
    void checkUpdate();
    // The time-out of one try: the background fetches' own, never above 10 s.
    static double updateTryTimeoutSeconds(double fetchTimeoutSeconds);
    // Row 3: resets the shared URL cache in the background.
    void clearCache();
    // The main-thread end of the update check.
    void fetchedUpdateInfo(const std::optional<std::string>& data);
    // Hides the topmost panel of the screen's view after that many seconds.
    void hideHUDAfterSeconds(double seconds);
    void handleGobackButton();
    void switchToggled() {}

protected:
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didSelectRow(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;

private:
    void openAboutPage();
    void openFeedback();

    const Layout layout_;
};

// "setmyapp": the settings screen pushed, animated, onto `navigation`.
void pushSettingsScreen(platform::ui::NavigationController& navigation);
