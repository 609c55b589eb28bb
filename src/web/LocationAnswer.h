#pragma once
// The location answer to a page, and the process-wide flag that lets a process
// answer only once.
#include <optional>
#include <string>

// Set when the first location report is accepted, in any page; never cleared. Main thread only.
extern bool gbLocationDone;

namespace web {

// "javascript:getusrelocation('...')" with the percent-escaped JSON text of the
// location: each number with six decimals, the name JSON-escaped (none: the
// missing-object text). The apostrophe is escaped too, so the argument stays whole.
std::string getusrelocationScript(float latitude, float longitude, const std::optional<std::string>& name);

}  // namespace web
