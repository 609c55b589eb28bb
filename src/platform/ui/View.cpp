/*
 * Views form a tree: each owns its subviews and holds its parent weakly.
 */
#include "platform/ui/View.h"

#include <algorithm>

namespace platform::ui {

void View::addSubview(const std::shared_ptr<View>& view) {
    if (!view || view.get() == this) return;
    // Detaching first keeps a view in one subview list; re-adding to the same parent moves it to
    // the end.
    view->removeFromSuperview();
    view->superview_ = weak_from_this();
    subviews_.push_back(view);
}

void View::removeFromSuperview() {
    auto parent = superview_.lock();
    // Cleared even when the parent is gone, so the view ends detached.
    superview_.reset();
    if (!parent) return;
    std::erase_if(parent->subviews_, [this](const std::shared_ptr<View>& v) { return v.get() == this; });
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    if (tag_ == tag) return shared_from_this();
    for (const auto& sub : subviews_)
        if (auto found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

void View::setShownOnScreen(bool shown) {
    // Each view hears the change before its subviews, depth first.
    shownOnScreenChanged(shown);
    for (const auto& sub : subviews_) sub->setShownOnScreen(shown);
}

std::shared_ptr<BarButtonItem> makeImageBarItem(std::string image, Rect frame, std::function<void()> action) {
    auto button = std::make_shared<Button>(frame);
    button->setBackgroundImage(std::move(image));
    button->setTouchUpInside(std::move(action));
    return std::make_shared<BarButtonItem>(BarButtonItem{std::move(button)});
}

}  // namespace platform::ui
