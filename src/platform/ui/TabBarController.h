#pragma once
// A tab bar controller with a drawn tab bar.
//  - created with a bar height; takes a background image and a minimum height for titles;
//  - takes one screen per tab and asks each tab's root screen for its tab title and image;
//  - holds its delegate weakly; after a tap (also on the selected tab) and after a selection
//    by index >= 0 from code it shows that tab, then tells the delegate;
//  - index -1 from code clears the selection without telling the delegate; the content stays;
//  - the bar can be hidden and shown without animation. Screens appear once the
//    current task is done (Window), yet the bar follows the order of the code:
//    a screen appearing cannot undo what code set after the change that shows it.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform::ui {

class TabBarController;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual void didSelectTab(TabBarController& controller, int index) = 0;
};

struct DrawnTab {
    std::string title;
    std::string image;
};

class TabBarController : public ViewController {
public:
    static std::shared_ptr<TabBarController> create(double barHeight);

    std::string kind() const override { return "tabbar"; }

    double barHeight() const { return barHeight_; }
    void setBackgroundImage(std::string name) { backgroundImage_ = std::move(name); }
    const std::string& backgroundImage() const { return backgroundImage_; }
    void setMinimumTitleHeight(double height) { minimumTitleHeight_ = height; }
    double minimumTitleHeight() const { return minimumTitleHeight_; }
    bool drawsTitles() const { return barHeight_ >= minimumTitleHeight_; }

    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return controllers_; }
    std::vector<DrawnTab> drawnTabs() const;

    void setDelegate(std::weak_ptr<TabBarControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Selection from code.
    void setSelectedIndex(int index);
    int selectedIndex() const { return selected_; }
    // The tab whose content is on screen (stays when the selection is cleared).
    int shownIndex() const { return shown_; }
    // Driver: the user taps a tab.
    void tapTab(int index);

    bool tabBarHidden() const { return barHidden_; }
    void setTabBarHidden(bool hidden);

    std::shared_ptr<ViewController> visibleLeaf() override;

private:
    explicit TabBarController(double barHeight) : barHeight_(barHeight) {}
    void select(int index);

    double barHeight_;
    std::string backgroundImage_;
    double minimumTitleHeight_ = 0;
    std::vector<std::shared_ptr<ViewController>> controllers_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
    int selected_ = -1;
    int shown_ = -1;
    bool barHidden_ = false;
    // The window's change count when code last set the bar.
    std::optional<std::uint64_t> barSetAfterChange_;
};

}  // namespace platform::ui
