/*
 * Panels are subviews of the view they cover: showing one appends it, and the topmost is found by
 * searching that list from its end.
 */
#include "platform/ui/ProgressPanels.h"

namespace platform::ui {

namespace {
constexpr Rect kPanelFrame{85, 200, 150, 100};
}

std::shared_ptr<ProgressPanel> showPanel(const std::shared_ptr<View>& view, ProgressPanel::Mode mode, std::string label) {
    auto panel = std::make_shared<ProgressPanel>(kPanelFrame);
    panel->mode = mode;
    panel->setLabelText(std::move(label));
    view->addSubview(panel);
    panel->show();
    return panel;
}

std::shared_ptr<ProgressPanel> topPanel(const View& view) {
    const auto& subviews = view.subviews();
    // Newest subview first; views that are not panels are skipped.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto panel = std::dynamic_pointer_cast<ProgressPanel>(*it)) return panel;
    return nullptr;
}

bool hideTopPanel(const View& view) {
    const auto panel = topPanel(view);
    if (!panel) return false;
    panel->hide();
    // Detached, so the next call reaches the panel beneath.
    panel->removeFromSuperview();
    return true;
}

}  // namespace platform::ui
