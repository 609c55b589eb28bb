#include "web/PageInteger.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace web {
namespace {

bool isPageSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

long long parseClamped(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isPageSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate towards the sign so LLONG_MIN is reachable without overflow.
    constexpr long long kMax = std::numeric_limits<long long>::max();
    constexpr long long kMin = std::numeric_limits<long long>::min();
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int digit = text[i] - '0';
        if (negative) {
            if (value < (kMin + digit) / 10) return kMin;
            value = value * 10 - digit;
        } else {
            if (value > (kMax - digit) / 10) return kMax;
            value = value * 10 + digit;
        }
    }
    return value;
}

}  // namespace

long long integerValue(const std::optional<std::string>& text) {
    return text ? parseClamped(*text) : 0;
}

std::int32_t int32Value(const std::optional<std::string>& text) {
    constexpr long long kMin = std::numeric_limits<std::int32_t>::min();
    constexpr long long kMax = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(integerValue(text), kMin, kMax));
}

std::uint32_t uint32Value(const std::optional<std::string>& text) {
    return static_cast<std::uint32_t>(int32Value(text));
}

}  // namespace web
