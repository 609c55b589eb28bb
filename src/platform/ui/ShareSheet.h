#pragma once
// The share sheet: a title, a row of buttons (title + image) and a cancel
// button, shown over a view until a button closes it. From system version 6 on
// a tap outside the panel closes it too, without telling the delegate.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace platform::ui {

class ShareSheetDelegate {
public:
    virtual ~ShareSheetDelegate() = default;
    virtual void buttonPressed(int index) = 0;
    virtual void cancelPressed() = 0;
};

struct ShareSheetButton {
    std::string title;
    std::string image;
};

class ShareSheet : public Overlay, public std::enable_shared_from_this<ShareSheet> {
public:
    ShareSheet(std::string title, std::string cancelTitle, std::vector<ShareSheetButton> buttons,
               double systemVersion);

    std::string kind() const override { return "share-sheet"; }
    const std::string& title() const { return title_; }
    const std::string& cancelTitle() const { return cancelTitle_; }
    const std::vector<ShareSheetButton>& buttons() const { return buttons_; }
    double systemVersion() const { return systemVersion_; }

    void setDelegate(std::weak_ptr<ShareSheetDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ShareSheetDelegate> delegate() const { return delegate_.lock(); }

    // Presents the sheet through the application, over `inView`.
    void show(std::shared_ptr<View> inView);
    bool isShown() const { return shown_; }
    std::shared_ptr<View> shownIn() const { return inView_.lock(); }

    // Driver face. Each returns whether the sheet closed.
    bool pressButton(int index);
    bool pressCancel();
    bool tapOutside();
    bool tapPanel() const { return false; }

private:
    void close();

    const std::string title_;
    const std::string cancelTitle_;
    const std::vector<ShareSheetButton> buttons_;
    const double systemVersion_;
    std::weak_ptr<ShareSheetDelegate> delegate_;
    std::weak_ptr<View> inView_;
    bool shown_ = false;
};

}  // namespace platform::ui
