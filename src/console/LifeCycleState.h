#pragma once
// State of the application's life cycle and of the push client, for `state`.
#include <nlohmann/json.hpp>

namespace console {

// "application" (life-cycle state, badge, addresses opened, registration calls) and
// "push" (what the push client was given; its key only as a set mark).
void addLifeCycleState(nlohmann::json& state);

}  // namespace console
