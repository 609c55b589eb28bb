#pragma once
// The URL schemes by which the social apps return to this application.
#include <optional>
#include <string>
#include <string_view>

namespace platform::social {

// The text before the first ":", as written (case kept); "" when there is none.
std::string urlScheme(std::string_view url);

// "QQ" followed by the decimal QQ application id written as 8 upper-case hex
// digits; none for an id that is not a number of at most 10 digits.
std::optional<std::string> qqCallbackScheme(const std::string& appId);

}  // namespace platform::social
