/*
 * Reads every Cache-Control header in a list, in any letter case, into the no-store flag and the
 * max-age seconds the URL cache acts on. Each value is split on commas into directives, and each
 * directive is trimmed and its key compared without case. Directives the cache does not act on are
 * skipped.
 */
#include "platform/net/CacheControl.h"

#include <charconv>

namespace platform::net {

CacheControl CacheControl::fromHeaders(const Headers& headers) {
    CacheControl result;
    for (const auto& [name, value] : headers) {
        if (!equalsIgnoreCase(name, "Cache-Control")) continue;
        std::string_view rest = value;
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            const auto directive = trim(rest.substr(0, comma));
            // With no comma left, rest becomes empty and the loop ends after this directive;
            // "no-store, max-age=60" gives two directives.
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);

            const auto equals = directive.find('=');
            const auto key = trim(directive.substr(0, equals));
            if (equalsIgnoreCase(key, "no-store")) {
                result.noStore = true;
            } else if (equalsIgnoreCase(key, "max-age") && equals != std::string_view::npos) {
                auto number = trim(directive.substr(equals + 1));
                // The quoted form max-age="60" is read as 60.
                if (number.size() >= 2 && number.front() == '"' && number.back() == '"')
                    number = number.substr(1, number.size() - 2);
                long long seconds = 0;
                const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), seconds);
                // Only a number that fills the whole text counts: "60s" or an overflowing value
                // leaves maxAge as it was, a later max-age replaces an earlier one, and "-5" is
                // kept as -5.
                if (error == std::errc() && end == number.data() + number.size()) result.maxAge = seconds;
            }
        }
    }
    return result;
}

}  // namespace platform::net
