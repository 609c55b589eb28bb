#pragma once
// The in-memory model of what is on screen: views with frames, tags and
// subviews, buttons with actions, bar items. Everything a page sets can be read
// back, and the driver can press any button.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/Geometry.h"

namespace platform::ui {

struct Colour {
    double red = 0, green = 0, blue = 0, alpha = 1;
    friend bool operator==(const Colour&, const Colour&) = default;
};

class View : public std::enable_shared_from_this<View> {
public:
    explicit View(Rect frame = {}) : frame_(frame) {}
    virtual ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    virtual std::string kind() const { return "view"; }

    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    void addSubview(const std::shared_ptr<View>& view);
    void removeFromSuperview();
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    // This view or the first descendant (depth first) with the tag.
    std::shared_ptr<View> viewWithTag(int tag);

    // The screen holding this view became the one shown, or stopped being it; every
    // subview is told too.
    void setShownOnScreen(bool shown);

protected:
    virtual void shownOnScreenChanged(bool /*shown*/) {}

private:
    Rect frame_;
    int tag_ = 0;
    bool hidden_ = false;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<View> superview_;
};

class ScrollView : public View {
public:
    using View::View;
    std::string kind() const override { return "scroll"; }
    // The page sets itself as delegate but answers nothing; kept for inspection.
    void setDelegate(std::weak_ptr<void> delegate) { delegate_ = std::move(delegate); }
    bool hasDelegate() const { return !delegate_.expired(); }

private:
    std::weak_ptr<void> delegate_;
};

// A custom button without a title, drawn with a background image.
class Button : public View {
public:
    using View::View;
    std::string kind() const override { return "button"; }
    const std::string& backgroundImage() const { return image_; }
    void setBackgroundImage(std::string name) { image_ = std::move(name); }
    std::optional<Colour> tintColour;
    void setTouchUpInside(std::function<void()> action) { action_ = std::move(action); }
    // Driver: the user taps the button.
    void press() const {
        if (action_) action_();
    }

private:
    std::string image_;
    std::function<void()> action_;
};

struct BarButtonItem {
    std::shared_ptr<Button> customView;
    // A bar button of a system item ("camera", ...) with its own action.
    std::optional<std::string> systemItem{};
    std::function<void()> action{};

    // Driver: the user taps the item.
    void press() const {
        if (customView) customView->press();
        else if (action) action();
    }
};
using BarItems = std::vector<std::shared_ptr<BarButtonItem>>;

// A bar button carrying a new custom button with an image, frame and action.
std::shared_ptr<BarButtonItem> makeImageBarItem(std::string image, Rect frame, std::function<void()> action);

struct NavigationItem {
    std::optional<std::string> title;
    BarItems leftItems;
    BarItems rightItems;
    bool hidesBackButton = false;
};

struct TabBarItem {
    std::string title;
    std::string image;
    int tag = 0;
    double titleOffsetX = 0, titleOffsetY = 0;
};

}  // namespace platform::ui
