#pragma once
// View controllers with a lazily built view and appearance callbacks.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/View.h"

namespace platform::ui {

class NavigationController;
class Window;

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController() = default;
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    virtual std::string kind() const { return "screen"; }

    // Builds the view on first use (loadView, then viewDidLoad).
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }

    NavigationItem& navigationItem() { return navigationItem_; }
    const NavigationItem& navigationItem() const { return navigationItem_; }
    TabBarItem& tabBarItem() { return tabBarItem_; }
    const TabBarItem& tabBarItem() const { return tabBarItem_; }

    // The navigation controller whose stack holds this screen, if any.
    std::shared_ptr<NavigationController> navigationController() const { return navigationController_.lock(); }
    // Containers (navigation, tab bar) and the window link themselves here.
    std::shared_ptr<ViewController> parent() const { return parent_.lock(); }
    std::shared_ptr<Window> window() const;

    // What a tab bar asks the root screen of a tab; none by default.
    virtual std::optional<std::string> tabTitle() const { return std::nullopt; }
    virtual std::optional<std::string> tabImageName() const { return std::nullopt; }

    // Modal presentation: the presented screen covers this one until it is dismissed.
    void presentViewController(const std::shared_ptr<ViewController>& screen, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this screen presented (on a presented screen: itself). It is
    // gone at once; the completion runs when the dismissal has finished, once the
    // current main-loop task is done.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }

    // Called by containers and the window; also the screen on top of a container.
    virtual std::shared_ptr<ViewController> visibleLeaf() { return shared_from_this(); }
    void appear();
    // Another screen is now shown in place of this one.
    void disappear();

protected:
    virtual std::shared_ptr<View> loadView() { return std::make_shared<View>(); }
    virtual void viewDidLoad() {}
    virtual void viewDidAppear(bool /*animated*/) {}
    // Told just before this screen is presented.
    virtual void willBePresented(bool /*animated*/) {}
    // Tells the window that what is on screen may have changed.
    void hierarchyChanged();

private:
    friend class NavigationController;
    friend class TabBarController;
    friend class Window;

    std::shared_ptr<View> view_;
    NavigationItem navigationItem_;
    TabBarItem tabBarItem_;
    std::weak_ptr<NavigationController> navigationController_;
    std::weak_ptr<ViewController> parent_;
    std::weak_ptr<Window> window_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
};

}  // namespace platform::ui
