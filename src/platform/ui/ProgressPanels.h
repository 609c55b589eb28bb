#pragma once
// Progress panels shown over a view and found again through it: the topmost
// panel of a view is the last one shown there that is not hidden yet.
#include <memory>
#include <string>

#include "platform/ui/Widgets.h"

namespace platform::ui {

// Shows a new panel over `view` with that mode and label; returns it.
std::shared_ptr<ProgressPanel> showPanel(const std::shared_ptr<View>& view, ProgressPanel::Mode mode, std::string label);
// The topmost panel of `view`, or none.
std::shared_ptr<ProgressPanel> topPanel(const View& view);
// Hides the topmost panel of `view` and takes it off the view; false when there is none.
bool hideTopPanel(const View& view);

}  // namespace platform::ui
