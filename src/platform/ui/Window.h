#pragma once
// The application's window: a root screen, key and visible. It sends the
// appearance callback to the screen on top whenever what is shown changes.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/ViewController.h"

namespace platform::ui {

class Window : public std::enable_shared_from_this<Window> {
public:
    explicit Window(Rect bounds) : bounds_(bounds) {}

    Rect bounds() const { return bounds_; }
    // The window's own view, over every screen: panels for the whole window sit here.
    std::shared_ptr<View> view() {
        if (!view_) view_ = std::make_shared<View>(bounds_);
        return view_;
    }
    void setRootViewController(const std::shared_ptr<ViewController>& root);
    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    void makeKeyAndVisible();
    bool isKeyAndVisible() const { return visible_; }

    // The screen now shown to the user, if the window is visible.
    std::shared_ptr<ViewController> visibleScreen() const;
    // Re-checks the top screen once the current main-loop task is done and sends
    // it the appearance callback when it changed.
    void refreshAppearance();

    // Every change of what is shown is counted. The appearance callback runs
    // later, yet belongs to the moment of the last change: what code does on
    // screen after that change, in the same task, has the last word (see
    // TabBarController::setTabBarHidden).
    std::uint64_t changeCount() const { return changes_; }
    // While the appearance callback runs: the change it belongs to.
    std::optional<std::uint64_t> settlingChange() const { return settling_; }

private:
    Rect bounds_;
    std::shared_ptr<View> view_;
    std::shared_ptr<ViewController> root_;
    std::weak_ptr<ViewController> appeared_;
    bool visible_ = false;
    bool appearancePending_ = false;
    std::uint64_t changes_ = 0;
    std::optional<std::uint64_t> settling_;
};

}  // namespace platform::ui
