/*
 * Parses absolute URLs, resolves relative references against them, checks whether text is a
 * well-formed reference, and decodes percent escapes. Each entry point first rejects text with
 * bytes outside printable ASCII, then `split` cuts the text into views of scheme, authority, path,
 * query and fragment. `parse` keeps a copy of the text and records each component as an offset and
 * length into it, with the scheme, host and port copied out. `resolve` builds target components
 * from views into the reference, the base and a locally built path, then `join`s them and parses
 * the result, so the views never outlive their text.
 */
#include "platform/net/Url.h"

#include <algorithm>

#include "platform/net/Headers.h"

namespace platform::net {

namespace {

// The five components of a URI reference, absolute or relative, as views into
// the text they were split from.
struct Parts {
    std::optional<std::string_view> scheme;
    // Present, possibly empty, only when the text after the scheme starts with "//".
    std::optional<std::string_view> authority;
    std::string_view path;
    std::optional<std::string_view> query;
    std::optional<std::string_view> fragment;
};

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSchemeChar(char c) { return isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.'; }

// Whether every byte is printable ASCII other than the blank (0x21-0x7E). The
// text is checked in blocks with no branch per byte, so the compiler uses vector
// instructions: a long address costs a fraction of a byte-by-byte scan.
bool hasOnlyPrintableAscii(std::string_view text) {
    // A byte b is in range when b - 0x21 (wrapping) is at most 0x5D.
    const auto offset = [](char c) { return static_cast<unsigned char>(static_cast<unsigned char>(c) - 0x21); };
    constexpr std::size_t kBlock = 64;
    // 0x5D; a blank (0x20) wraps to 0xFF and a byte of 0x7F or above gives at least 0x5E, so both
    // exceed it.
    constexpr unsigned char kLargestGood = 0x7E - 0x21;
    const char* bytes = text.data();
    std::size_t i = 0;
    // Whole 64-byte blocks first; a block only records its largest offset and is judged once at
    // its end.
    for (; i + kBlock <= text.size(); i += kBlock) {
        unsigned char largest = 0;
        for (std::size_t j = 0; j < kBlock; ++j) largest = std::max(largest, offset(bytes[i + j]));
        if (largest > kLargestGood) return false;
    }
    // The tail of fewer than 64 bytes; empty text gives 0 here and counts as printable.
    unsigned char largest = 0;
    for (; i < text.size(); ++i) largest = std::max(largest, offset(bytes[i]));
    return largest <= kLargestGood;
}

// Length of a leading "scheme:" (without the colon), or 0 when there is none.
std::size_t schemeLength(std::string_view text) {
    // A scheme must start with a letter and reach a colon through scheme characters only: "http:x"
    // gives 4, "1a:" and "abc" give 0.
    if (text.empty() || !isAlpha(text[0])) return 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == ':') return i;
        if (!isSchemeChar(text[i])) return 0;
    }
    return 0;
}

Parts split(std::string_view text) {
    Parts parts;
    if (const auto n = schemeLength(text); n > 0) {
        parts.scheme = text.substr(0, n);
        text.remove_prefix(n + 1);
    }
    // The fragment is cut before the query, so a '?' after the first '#' stays in the fragment.
    if (const auto hash = text.find('#'); hash != std::string_view::npos) {
        parts.fragment = text.substr(hash + 1);
        text = text.substr(0, hash);
    }
    if (const auto mark = text.find('?'); mark != std::string_view::npos) {
        parts.query = text.substr(mark + 1);
        text = text.substr(0, mark);
    }
    if (text.starts_with("//")) {
        text.remove_prefix(2);
        const auto slash = text.find('/');
        parts.authority = text.substr(0, slash);
        // With no '/' after the authority the path is empty, kept as a view at the end of the
        // text.
        text = slash == std::string_view::npos ? text.substr(text.size()) : text.substr(slash);
    }
    parts.path = text;
    return parts;
}

std::string join(const Parts& parts) {
    std::string out;
    if (parts.scheme) out.append(*parts.scheme).append(":");
    if (parts.authority) out.append("//").append(*parts.authority);
    out += parts.path;
    if (parts.query) out.append("?").append(*parts.query);
    if (parts.fragment) out.append("#").append(*parts.fragment);
    return out;
}

// RFC 3986, 5.2.4.
std::string removeDotSegments(std::string_view input) {
    std::string output;
    while (!input.empty()) {
        // Leading "../" and "./" are dropped: they cannot climb above the root.
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./")) {
            input.remove_prefix(2);
        } else if (input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input.size() == 3 ? std::string_view("/") : input.substr(3);
            const auto last = output.rfind('/');
            output.erase(last == std::string::npos ? 0 : last);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            // Copies one segment, with its leading '/', up to but not including the next '/'.
            const auto next = input.find('/', input[0] == '/' ? 1 : 0);
            const auto segment = input.substr(0, next);
            output += segment;
            input.remove_prefix(segment.size());
        }
    }
    return output;
}

// RFC 3986, 5.2.3.
std::string merge(const Parts& base, std::string_view relativePath) {
    if (base.authority && base.path.empty()) return "/" + std::string(relativePath);
    const auto slash = base.path.rfind('/');
    if (slash == std::string_view::npos) return std::string(relativePath);
    return std::string(base.path.substr(0, slash + 1)).append(relativePath);
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
    if (!hasOnlyPrintableAscii(text)) return std::nullopt;
    const Parts parts = split(text);
    if (!parts.scheme) return std::nullopt;
    // Offsets are taken from the argument and stay valid in `text_`, which holds a copy of the
    // same characters.
    const auto spanOf = [&text](std::string_view part) {
        return Span{static_cast<std::size_t>(part.data() - text.data()), part.size()};
    };

    Url url;
    url.scheme_ = std::string(*parts.scheme);
    url.path_ = spanOf(parts.path);
    if (parts.query) url.query_ = spanOf(*parts.query);
    if (parts.fragment) url.fragment_ = spanOf(*parts.fragment);
    if (parts.authority) {
        std::string_view hostPort = *parts.authority;
        // Only what follows the last '@' is host and port; the recorded authority still includes
        // any user part.
        if (const auto at = hostPort.rfind('@'); at != std::string_view::npos) hostPort.remove_prefix(at + 1);
        if (hostPort.starts_with("[")) return std::nullopt;  // IPv6 literals are not supported
        if (const auto colon = hostPort.find(':'); colon != std::string_view::npos) {
            const auto digits = hostPort.substr(colon + 1);
            // More than five digits is rejected before the loop, so `port` cannot exceed 99999 and
            // the int cannot overflow.
            if (digits.size() > 5) return std::nullopt;
            int port = 0;
            for (const char c : digits) {
                if (!isDigit(c)) return std::nullopt;
                port = port * 10 + (c - '0');
            }
            if (port > 65535) return std::nullopt;
            // "host:" with no digits leaves the port unset.
            if (!digits.empty()) url.port_ = port;
            hostPort = hostPort.substr(0, colon);
        }
        url.host_ = std::string(hostPort);
        url.authority_ = spanOf(*parts.authority);
    }
    url.text_ = std::string(text);
    return url;
}

bool Url::isReference(std::string_view text) {
    if (text.empty() || !hasOnlyPrintableAscii(text)) return false;
    // Characters listed here are not allowed, unescaped, anywhere in a reference.
    if (text.find_first_of("\"<>\\^`{|}") != std::string_view::npos) return false;
    if (std::count(text.begin(), text.end(), '#') > 1) return false;
    const auto isHex = [](char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    // Each '%' must be followed by two hex digits, so "%4" and "%zz" both fail.
    for (std::size_t i = text.find('%'); i != std::string_view::npos; i = text.find('%', i + 1)) {
        if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
    }
    // Text with no scheme is accepted as a relative reference; text with one must parse as a URL.
    return schemeLength(text) == 0 || parse(text).has_value();
}

std::optional<Url> Url::resolve(const Url& base, std::string_view relative) {
    if (!hasOnlyPrintableAscii(relative)) return std::nullopt;
    const Parts ref = split(relative);
    // Views into the base's own text, so `base` must outlive `target` until `join` copies it.
    const Parts b{base.scheme_, base.authority_ ? std::optional(base.view(*base.authority_)) : std::nullopt,
                  base.path(), base.query(), base.fragment()};

    Parts target;
    std::string path;  // the target's path when it is made anew
    // The fragment always comes from the reference, even when it has none.
    target.fragment = ref.fragment;
    if (ref.scheme) {
        target.scheme = ref.scheme;
        target.authority = ref.authority;
        path = removeDotSegments(ref.path);
        target.path = path;
        target.query = ref.query;
        // A reference with its own scheme replaces everything in the base, with only its dots
        // removed.
        return parse(join(target));
    }
    target.scheme = b.scheme;
    if (ref.authority) {
        target.authority = ref.authority;
        path = removeDotSegments(ref.path);
        target.path = path;
        target.query = ref.query;
    } else {
        target.authority = b.authority;
        // "?x" keeps the base path with the new query; "#y" keeps the base path and query too.
        if (ref.path.empty()) {
            target.path = b.path;
            target.query = ref.query ? ref.query : b.query;
        } else {
            path = ref.path.starts_with("/") ? removeDotSegments(ref.path) : removeDotSegments(merge(b, ref.path));
            target.path = path;
            target.query = ref.query;
        }
    }
    return parse(join(target));
}

bool Url::hasScheme(std::string_view scheme) const { return equalsIgnoreCase(scheme, scheme_); }

std::optional<std::string> percentDecode(std::string_view text) {
    const auto hexValue = [](char c) -> int {
        if (isDigit(c)) return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Fewer than two characters after '%' makes the whole decode fail instead of keeping the
        // '%'.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[i + 1]);
        const int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        // "%2F" gives '/', and "%00" gives a NUL byte inside the result.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

}  // namespace platform::net
