/*
 * Reads page-supplied texts as integers with the settings parser, a missing text reading as 0,
 * then fits them into 32-bit ranges.
 */
#include "web/PageInteger.h"

#include <algorithm>
#include <limits>

#include "platform/store/UserDefaults.h"

namespace web {

// Same reading rule as stored settings use, so page and settings values agree.
long long integerValue(const std::optional<std::string>& text) {
    return text ? platform::store::parseInteger(*text) : 0;
}

std::int32_t int32Value(const std::optional<std::string>& text) {
    constexpr long long kMin = std::numeric_limits<std::int32_t>::min();
    constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
    // Clamping before the cast keeps the value in range: 3000000000 becomes 2147483647 instead of
    // wrapping.
    return static_cast<std::int32_t>(std::clamp(integerValue(text), kMin, kMax));
}

std::uint32_t uint32Value(const std::optional<std::string>& text) {
    constexpr long long kMax = std::numeric_limits<std::uint32_t>::max();
    // A negative reading gives 0, and one above 4294967295 gives 4294967295.
    return static_cast<std::uint32_t>(std::clamp(integerValue(text), 0LL, kMax));
}

}  // namespace web
