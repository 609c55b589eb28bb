/*
 * Implements the screen hierarchy: view controllers that present one screen at a time, navigation
 * stacks, tab containers, the window that holds a root, and the application's overlay list. Each
 * hierarchy change calls hierarchyChanged, which asks the containing window to refreshAppearance.
 * The window counts changes and posts one main-loop task that finds the visible screen and makes
 * it appear, after telling the previous one to disappear. Child-to-parent, presenter and window
 * links are weak pointers.
 */
#include <algorithm>

#include "platform/core/KeepLatest.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/core/EventRecord.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessWide.h"

namespace platform::ui {

// --- ViewController ---

std::shared_ptr<View> ViewController::view() {
    // The view is made once, on first access; if loadView gives none a plain View is used, and
    // viewDidLoad runs after view_ is set, so calling view() from it does not recurse.
    if (!view_) {
        view_ = loadView();
        if (!view_) view_ = std::make_shared<View>();
        viewDidLoad();
    }
    return view_;
}

std::shared_ptr<Window> ViewController::window() const {
    // Climbs to the parent, or to the presenter when there is no parent, until a screen attached
    // to a window is found; a detached chain gives nullptr.
    for (auto screen = std::const_pointer_cast<ViewController>(shared_from_this()); screen;) {
        if (auto window = screen->window_.lock()) return window;
        auto up = screen->parent();
        screen = up ? up : screen->presentingViewController();
    }
    return nullptr;
}

void ViewController::presentViewController(const std::shared_ptr<ViewController>& screen, bool animated,
                                           std::function<void()> completion) {
    // A presenter holds one presented screen, and a screen that already has a presenter is
    // refused; a refused call does nothing, not even the completion.
    if (!screen || presented_ || screen->presentingViewController()) return;
    screen->willBePresented(animated);
    presented_ = screen;
    screen->presenting_ = weak_from_this();
    recordEvent("presented", screen->kind(), weak_from_this());
    hierarchyChanged();
    // Posted, so the completion runs only after the current task finishes.
    if (completion) RunLoop::main().post(std::move(completion));
}

void ViewController::dismissViewController(bool, std::function<void()> completion) {
    // Works from either side: a presenter dismisses what it presented, and a presented screen goes
    // through its presenter.
    auto presenter = presented_ ? shared_from_this() : presentingViewController();
    if (!presenter || !presenter->presented_) return;
    recordEvent("dismissed", presenter->presented_->kind(), presenter);
    presenter->presented_->presenting_.reset();
    presenter->presented_.reset();
    presenter->hierarchyChanged();
    if (completion) RunLoop::main().post(std::move(completion));
}

void ViewController::appear() {
    view()->setShownOnScreen(true);
    viewDidAppear(false);
}

void ViewController::disappear() {
    // A view never loaded was never shown, so disappear does not create it.
    if (view_) view_->setShownOnScreen(false);
}

void ViewController::hierarchyChanged() {
    if (auto w = window()) w->refreshAppearance();
}

// --- NavigationController ---

std::shared_ptr<NavigationController> NavigationController::create(const std::shared_ptr<ViewController>& root) {
    auto nav = std::shared_ptr<NavigationController>(new NavigationController());
    // The root goes in by push, so it is adopted like any later screen, without animation.
    if (root) nav->push(root, false);
    return nav;
}

void NavigationController::adopt(const std::shared_ptr<ViewController>& screen) {
    screen->navigationController_ = std::static_pointer_cast<NavigationController>(shared_from_this());
    screen->parent_ = weak_from_this();
}

void NavigationController::push(const std::shared_ptr<ViewController>& screen, bool animated) {
    // A null screen or one already on the stack is ignored, so no screen is on it twice.
    if (!screen || std::find(stack_.begin(), stack_.end(), screen) != stack_.end()) return;
    adopt(screen);
    stack_.push_back(screen);
    lastAnimated_ = animated;
    // Pushes onto a presented stack (the image picker's) show over the presenter.
    if (const auto presenter = presentingViewController()) recordEvent("pushed", screen->kind(), presenter);
    willShowViewController(screen, animated);
    hierarchyChanged();
}

std::shared_ptr<ViewController> NavigationController::pop(bool animated) {
    // The root is never popped: a stack of one or none returns nullptr and changes nothing.
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    stack_.pop_back();
    lastAnimated_ = animated;
    willShowViewController(stack_.back(), animated);
    hierarchyChanged();
    return popped;
}

void NavigationController::popToRoot(bool animated) {
    if (stack_.size() < 2) return;
    // Keeps only the root; unlike pop, no willShowViewController is sent.
    stack_.resize(1);
    lastAnimated_ = animated;
    hierarchyChanged();
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

void NavigationController::setNavigationBarHidden(bool hidden, bool) { bar_.hidden = hidden; }

std::shared_ptr<ViewController> NavigationController::visibleLeaf() {
    auto top = topViewController();
    // An empty stack makes the navigation controller itself the leaf.
    return top ? top->visibleLeaf() : shared_from_this();
}

// --- TabBarController ---

std::shared_ptr<TabBarController> TabBarController::create(double barHeight) {
    return std::shared_ptr<TabBarController>(new TabBarController(barHeight));
}

void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
    controllers_ = std::move(controllers);
    for (const auto& c : controllers_) c->parent_ = weak_from_this();
    // A new list selects and shows the first tab, or -1 when empty.
    selected_ = controllers_.empty() ? -1 : 0;
    shown_ = selected_;
    hierarchyChanged();
}

std::vector<DrawnTab> TabBarController::drawnTabs() const {
    std::vector<DrawnTab> tabs;
    for (const auto& c : controllers_) {
        std::shared_ptr<ViewController> root = c;
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(c); nav && !nav->viewControllers().empty())
            root = nav->viewControllers().front();
        tabs.push_back({root->tabTitle().value_or(""), root->tabImageName().value_or("")});
    }
    return tabs;
}

void TabBarController::select(int index) {
    selected_ = index;
    // Only a change of the shown tab counts as a hierarchy change, but the delegate hears every
    // selection, repeats included.
    if (shown_ != index) {
        shown_ = index;
        hierarchyChanged();
    }
    if (auto delegate = delegate_.lock()) delegate->didSelectTab(*this, index);
}

void TabBarController::setSelectedIndex(int index) {
    // -1 clears the selection without changing the shown tab or telling the delegate; any other
    // index out of range is ignored.
    if (index == -1) {
        selected_ = -1;
        return;
    }
    if (index < 0 || index >= static_cast<int>(controllers_.size())) return;
    select(index);
}

void TabBarController::tapTab(int index) {
    if (index < 0 || index >= static_cast<int>(controllers_.size())) return;
    select(index);
}

void TabBarController::setTabBarHidden(bool hidden) {
    const auto w = window();
    if (!w) {
        barHidden_ = hidden;
        return;
    }
    // Outside an appearance, the change count at which the bar was set is kept. Example: code
    // hides the bar at change count 5, then the appearance settles on change 5; the appearing
    // screen's later request is dropped, so the code's choice stands.
    if (const auto change = w->settlingChange()) {
        // A screen appearing asks for the bar as of the last change; code that
        // set the bar after that change keeps its word.
        if (barSetAfterChange_ == *change) return;
    } else {
        barSetAfterChange_ = w->changeCount();
    }
    barHidden_ = hidden;
}

std::shared_ptr<ViewController> TabBarController::visibleLeaf() {
    // A shown index outside the list, such as -1, makes the tab controller itself the leaf.
    if (shown_ < 0 || shown_ >= static_cast<int>(controllers_.size())) return shared_from_this();
    return controllers_[shown_]->visibleLeaf();
}

// --- Window ---

void Window::setRootViewController(const std::shared_ptr<ViewController>& root) {
    // The old root loses its window link, so window() no longer reaches this window through it.
    if (root_) root_->window_.reset();
    root_ = root;
    if (root_) root_->window_ = weak_from_this();
    refreshAppearance();
}

void Window::makeKeyAndVisible() {
    visible_ = true;
    Application::shared().setKeyWindow(shared_from_this());
    refreshAppearance();
}

std::shared_ptr<ViewController> Window::visibleScreen() const {
    if (!visible_ || !root_) return nullptr;
    // Example: a tab controller showing a navigation stack leads to that stack's top screen; if a
    // container above it presented a screen, the walk moves to that screen's own leaf and climbs
    // again, since presentations can nest.
    auto leaf = root_->visibleLeaf();
    // A screen presented by the leaf or one of its containers covers it.
    for (auto screen = leaf; screen;) {
        if (auto presented = screen->presentedViewController()) {
            leaf = presented->visibleLeaf();
            screen = leaf;
        } else {
            screen = screen->parent();
        }
    }
    return leaf;
}

void Window::refreshAppearance() {
    // Like a layout pass, the appearance is settled once the current task is
    // done, so a screen shown only in passing (a container's first tab before
    // the code selects another) never appears.
    ++changes_;
    if (appearancePending_) return;
    appearancePending_ = true;
    RunLoop::main().post([weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self) return;
        self->appearancePending_ = false;
        auto screen = self->visibleScreen();
        const auto previous = self->appeared_.lock();
        // When the visible screen is unchanged nothing appears again, so appear() runs once each
        // time a screen arrives.
        if (!screen || screen == previous) return;
        if (previous) previous->disappear();
        self->appeared_ = screen;
        // settling_ holds the settled change count only while appear() runs and is cleared
        // straight after.
        self->settling_ = self->changes_;
        screen->appear();
        self->settling_.reset();
    });
}

// --- Application ---

namespace {
SharedInstance<Application>& instance() {
    static SharedInstance<Application> shared;
    return shared;
}
}  // namespace

Application& Application::shared() { return *instance().get(); }

void Application::reset() { instance().reset(); }

void Application::present(std::shared_ptr<Overlay> overlay) {
    // Only overlays that give an alert record are kept; the record is taken now, so later changes
    // to the alert leave it as it was.
    if (auto record = overlay ? overlay->alertRecord() : std::nullopt) {
        // Texts may come from pages: the record keeps a bounded part of them.
        record->title = boundedLine({record->title});
        record->message = boundedLine({record->message});
        if (record->textField) record->textField = boundedLine({*record->textField});
        for (auto& button : record->buttons) button.title = boundedLine({button.title});
        keepLatest(shownAlerts_, std::move(*record), kKeptAlerts);
    }
    overlays_.push_back(std::move(overlay));
}

void Application::dismiss(const Overlay* overlay) {
    // Removes by pointer identity; an overlay not in the list changes nothing.
    std::erase_if(overlays_, [overlay](const std::shared_ptr<Overlay>& o) { return o.get() == overlay; });
}

}  // namespace platform::ui
