/*
 * Checks a host setting by splitting it at the first colon: the part before must be a host name,
 * and the part after, when there is one, a port.
 */
#include "app/HostText.h"

#include <charconv>

namespace app {

namespace {

bool isHostName(std::string_view name) {
    if (name.empty() || name.front() == '.' || name.front() == '-' || name.back() == '-') return false;
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        if (!allowed) return false;
    }
    return name.find("..") == std::string_view::npos;
}

bool isPort(std::string_view digits) {
    if (digits.empty() || digits.size() > 5) return false;
    int port = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    // Every character must be consumed as a digit and the value must be 1 to 65535: "8080" and
    // "080" pass, while "0", "70000" and "80x" fail.
    return ec == std::errc() && end == digits.data() + digits.size() && port >= 1 && port <= 65535 && digits[0] != '+';
}

}  // namespace

bool isHostText(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return isHostName(text);
    return isHostName(text.substr(0, colon)) && isPort(text.substr(colon + 1));
}

}  // namespace app
