/*
 * Decodes and encodes the percent escapes of bridge parameters. decodePercentEscapedBytes copies
 * plain runs in bulk and turns each "%XX" into one byte through a 256-entry lookup table; one
 * malformed escape fails the whole string. decodeFromPercentEscapeString adds a UTF-8 check on
 * top. addPercentEscapes escapes every byte outside a fixed set of kept characters. Because "%"
 * itself is always escaped, decoding an encoded string gives back the original bytes.
 */
#include "web/PercentCoding.h"

#include <algorithm>
#include <array>

#include "platform/core/Text.h"

namespace web {
namespace {

// Value of each byte as a hex digit, or -1.
constexpr auto kHexValue = [] {
    // Every entry starts at -1, so only the 22 hex digit characters map to values.
    std::array<signed char, 256> table{};
    table.fill(-1);
    for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<signed char>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<signed char>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<signed char>(c - 'A' + 10);
    return table;
}();

// The cast keeps bytes above 127 from indexing below the table where char is signed.
int hexValue(char c) { return kHexValue[static_cast<unsigned char>(c)]; }

bool staysUnescaped(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    // "%" and "#" are absent from this set, so both are always escaped.
    constexpr std::string_view kAllowed = "!$&'()*+,-./:;=?@_~";
    return kAllowed.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::optional<std::string> decodePercentEscapedBytes(std::string_view text) {
    // Output is never longer than input, because each three-character escape yields one byte; the
    // buffer is sized once and trimmed at the end.
    std::string decoded(text.size(), '\0');
    char* out = decoded.data();
    // Copy each run up to the next "%" in one piece, then decode the escape.
    for (std::size_t i = 0; i < text.size();) {
        auto percent = i;
        if (text[i] != '%') {
            percent = text.find('%', i);
            if (percent == std::string_view::npos) percent = text.size();
            out = std::copy(text.data() + i, text.data() + percent, out);
            // Input that ends in plain text stops here, with nothing left to decode.
            if (percent == text.size()) break;
        }
        // Example: "ab%4" leaves only two characters from the "%" onward, so it fails.
        if (text.size() - percent < 3) return std::nullopt;
        const int high = hexValue(text[percent + 1]);
        const int low = hexValue(text[percent + 2]);
        // "%G1" fails because 'G' maps to -1.
        if (high < 0 || low < 0) return std::nullopt;
        *out++ = static_cast<char>(high * 16 + low);
        // Jumping past the escape means a decoded "%" is never read again: "%2541" gives "%41",
        // not "A".
        i = percent + 3;
    }
    decoded.resize(static_cast<std::size_t>(out - decoded.data()));
    return decoded;
}

std::optional<std::string> decodeFromPercentEscapeString(std::optional<std::string_view> raw) {
    if (!raw) return std::nullopt;
    auto decoded = decodePercentEscapedBytes(*raw);
    // Escapes that decode to bytes which are not valid UTF-8, such as a lone "%FF", make the
    // result none.
    if (!decoded || !platform::isValidUtf8(*decoded)) return std::nullopt;
    return decoded;
}

std::string addPercentEscapes(std::string_view utf8) {
    constexpr std::string_view kHex = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (staysUnescaped(c)) {
            escaped.push_back(ch);
        } else {
            escaped.push_back('%');
            // High nibble first, then low nibble: a space (0x20) gives "%20".
            escaped.push_back(kHex[c >> 4]);
            escaped.push_back(kHex[c & 0x0F]);
        }
    }
    return escaped;
}

}  // namespace web
