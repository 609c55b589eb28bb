/*
 * Splits the scheme off a URL and builds the QQ callback scheme that the share client matches
 * returning URLs against.
 */
#include "platform/social/UrlSchemes.h"

#include <cstdio>

namespace platform::social {

std::string urlScheme(std::string_view url) {
    const auto colon = url.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(url.substr(0, colon));
}

std::optional<std::string> qqCallbackScheme(const std::string& appId) {
    if (appId.empty() || appId.size() > 10 || appId.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    char hex[16];
    // Only digits, at most ten, reach here, so stoull can't throw; "100" becomes hex 64, padded to
    // "QQ00000064".
    std::snprintf(hex, sizeof hex, "%08llX", std::stoull(appId));
    return "QQ" + std::string(hex);
}

}  // namespace platform::social
