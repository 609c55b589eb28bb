/*
 * Provides the header-list helpers, all comparing names in ASCII without case. Lookups take the
 * first match, while setting removes every match before appending.
 */
#include "platform/net/Headers.h"

#include <algorithm>
#include <cctype>

namespace platform::net {

namespace {
// The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
char lowerAscii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }
}  // namespace

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

std::string toLower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

std::string_view trim(std::string_view text) {
    // Only space, tab, CR and LF are trimmed.
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<std::string> findHeader(const Headers& headers, std::string_view name) {
    for (const auto& [key, value] : headers) {
        // The first match wins; later duplicates are ignored.
        if (equalsIgnoreCase(key, name)) return value;
    }
    return std::nullopt;
}

void setHeader(Headers& headers, std::string_view name, std::string value) {
    // "content-type" and "Content-Type" are both removed; the new entry goes last, with the name
    // as given.
    std::erase_if(headers, [&](const auto& header) { return equalsIgnoreCase(header.first, name); });
    headers.emplace_back(std::string(name), std::move(value));
}

bool hasUnsafeHeaderBytes(const Headers& headers) {
    // The explicit length of 3 keeps the NUL, which a plain "\r\n\0" literal would end before.
    const auto unsafe = [](const std::string& text) { return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; };
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return unsafe(header.first) || unsafe(header.second); });
}

}  // namespace platform::net
