#pragma once
// State of the settings screen and the QQ log-in, for `state` and `show`.
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/ui/ViewController.h"

namespace console {

// "qq" and "notificationTypes".
void addServiceState(nlohmann::json& state);
// A screen's "panels" (labels of the progress panels over its view, topmost
// last) and, for the settings screen, "labels".
void addScreenPanels(nlohmann::json& out, const std::shared_ptr<platform::ui::ViewController>& screen);

}  // namespace console
