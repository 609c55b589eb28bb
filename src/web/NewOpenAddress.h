#pragma once
// The address a "newopen" bridge command opens.
#include <optional>
#include <string>

namespace web {

// A value of more than seven characters that starts with "http://" as it is;
// anything else appended to the scheme, host and port of `ownUrl` (never its
// user). None when the value is none or `ownUrl` has no scheme and host.
std::optional<std::string> newOpenAddress(const std::optional<std::string>& value, const std::optional<std::string>& ownUrl);

}  // namespace web
