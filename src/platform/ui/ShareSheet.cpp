#include "platform/ui/ShareSheet.h"

namespace platform::ui {

namespace {
// Systems before this one leave the sheet open on a tap outside it.
constexpr double kFirstVersionClosingOnOutsideTap = 6.0;
}  // namespace

ShareSheet::ShareSheet(std::string title, std::string cancelTitle, std::vector<ShareSheetButton> buttons,
                       double systemVersion)
    : title_(std::move(title)),
      cancelTitle_(std::move(cancelTitle)),
      buttons_(std::move(buttons)),
      systemVersion_(systemVersion) {}

void ShareSheet::show(std::shared_ptr<View> inView) {
    inView_ = inView;
    shown_ = true;
    Application::shared().present(shared_from_this());
}

void ShareSheet::close() {
    shown_ = false;
    Application::shared().dismiss(this);
}

bool ShareSheet::pressButton(int index) {
    if (!shown_ || index < 0 || index >= static_cast<int>(buttons_.size())) return false;
    // Keep the sheet alive while the delegate runs: the application no longer holds it.
    const auto keepAlive = shared_from_this();
    close();
    if (const auto target = delegate_.lock()) target->buttonPressed(index);
    return true;
}

bool ShareSheet::pressCancel() {
    if (!shown_) return false;
    const auto keepAlive = shared_from_this();
    close();
    if (const auto target = delegate_.lock()) target->cancelPressed();
    return true;
}

bool ShareSheet::tapOutside() {
    if (!shown_ || systemVersion_ < kFirstVersionClosingOnOutsideTap) return false;
    close();
    return true;
}

}  // namespace platform::ui
