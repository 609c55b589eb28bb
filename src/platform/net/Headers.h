#pragma once
// HTTP header lists: ordered name/value pairs with case-insensitive names.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

bool equalsIgnoreCase(std::string_view a, std::string_view b);
std::string toLower(std::string_view text);
std::string_view trim(std::string_view text);

// First value whose name matches, ignoring case.
std::optional<std::string> findHeader(const Headers& headers, std::string_view name);
// Replaces every header of that name with one entry (appended when absent).
void setHeader(Headers& headers, std::string_view name, std::string value);
// True when any name or value holds CR, LF or NUL (header injection).
bool hasUnsafeHeaderBytes(const Headers& headers);

}  // namespace platform::net
