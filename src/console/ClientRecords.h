#pragma once
// What the client handed its outside parts and what they answered: the domain
// list in force, the URL cache's stored answers, the WeChat library's calls,
// the returning URLs the share and QQ clients received, the push client's
// calls and the platform registrations. Added to the state's own objects.
#include <nlohmann/json.hpp>

namespace console {

// The most domain-list entries the state lists; "count" gives them all.
inline constexpr std::size_t kShownDomainEntries = 1000;

void addClientRecords(nlohmann::json& state);

}  // namespace console
