#pragma once
// The settings screen as the state shows it: its rows with their labels, the
// selected row, the table's inset, and the progress panels over it.
#include <nlohmann/json.hpp>

#include "platform/ui/Widgets.h"

class SettingsViewController;

namespace console {

const char* panelModeName(platform::ui::ProgressPanel::Mode mode);
// Null until the screen's view is built (reading it never builds it).
nlohmann::json settingsScreenJson(SettingsViewController& screen);

}  // namespace console
