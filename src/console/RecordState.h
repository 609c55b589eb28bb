#pragma once
// The client's ordered records as JSON: the alerts on screen and every alert
// shown, with their look, and the record of events (screens presented,
// dismissed and pushed, scripts run, uploads), each naming its page.
#include <nlohmann/json.hpp>

namespace console {

// Adds "alerts", "alertHistory" and "alertKindLook" to the state.
void addAlertState(nlohmann::json& state);
// Adds "events" to the state.
void addEventState(nlohmann::json& state);

}  // namespace console
