#pragma once
// A stack of screens under one navigation bar.
#include <memory>
#include <vector>

#include "platform/ui/ViewController.h"

namespace platform::ui {

// Until the app sets its title attributes the bar has the platform's own look:
// black title, a faint dark shadow one point above it, the system font.
struct NavigationBar {
    bool hidden = false;
    Colour titleColour{0, 0, 0, 1};
    Colour titleShadowColour{0, 0, 0, 0.5};
    double titleShadowOffsetX = 0, titleShadowOffsetY = -1;
    std::string titleFont;
    double titleFontSize = 0;
    std::optional<Colour> barTintColour;
    std::optional<std::string> backgroundImage;
};

class NavigationController : public ViewController {
public:
    static std::shared_ptr<NavigationController> create(const std::shared_ptr<ViewController>& root);

    std::string kind() const override { return "navigation"; }

    void push(const std::shared_ptr<ViewController>& screen, bool animated);
    std::shared_ptr<ViewController> pop(bool animated);
    void popToRoot(bool animated);
    std::shared_ptr<ViewController> topViewController() const;
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }

    NavigationBar& navigationBar() { return bar_; }
    const NavigationBar& navigationBar() const { return bar_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    // Animation of the last push or pop, kept for inspection.
    bool lastTransitionAnimated() const { return lastAnimated_; }

    std::shared_ptr<ViewController> visibleLeaf() override;

protected:
    // Told before a screen of the stack is shown (after a push, or the one a pop reveals).
    virtual void willShowViewController(const std::shared_ptr<ViewController>& /*screen*/, bool /*animated*/) {}

private:
    void adopt(const std::shared_ptr<ViewController>& screen);
    std::vector<std::shared_ptr<ViewController>> stack_;
    NavigationBar bar_;
    bool lastAnimated_ = false;
};

}  // namespace platform::ui
