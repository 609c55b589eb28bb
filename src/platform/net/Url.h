#pragma once
// An absolute URL, parsed once by hand: "scheme://authority/path?query#fragment"
// or "scheme:opaque". Components are kept as written (no case folding, no
// percent-decoding); absoluteString() is the exact text given. The path, query
// and fragment are views into that one text, so a long address is held once.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

class Url {
public:
    // Refuses control characters, blanks, non-ASCII bytes, a missing or malformed
    // scheme, a bad port and IPv6 literals.
    static std::optional<Url> parse(std::string_view text);
    // Whether `text` reads as a URL reference, absolute or relative ("img/a.jpg",
    // "/b.png", "http://x/c"): printable ASCII of the URL character set, escapes
    // of two hexadecimal digits, at most one "#", and a parsable URL when it
    // names a scheme. The empty text refers to nothing and is no reference here.
    static bool isReference(std::string_view text);
    // Reference resolution against `base` (RFC 3986, section 5.2).
    static std::optional<Url> resolve(const Url& base, std::string_view relative);

    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }
    bool hasHost() const { return !host_.empty(); }
    std::optional<int> port() const { return port_; }
    // Views into absoluteString(): valid while this URL lives.
    std::string_view path() const { return view(path_); }
    std::optional<std::string_view> query() const { return query_ ? std::optional(view(*query_)) : std::nullopt; }
    std::optional<std::string_view> fragment() const {
        return fragment_ ? std::optional(view(*fragment_)) : std::nullopt;
    }
    const std::string& absoluteString() const { return text_; }

    // Case-insensitive scheme test, e.g. hasScheme("http").
    bool hasScheme(std::string_view scheme) const;
    bool isFile() const { return hasScheme("file"); }

    bool operator==(const Url& other) const { return text_ == other.text_; }

private:
    // Where a component lies in text_.
    struct Span {
        std::size_t offset = 0;
        std::size_t length = 0;
    };
    std::string_view view(Span span) const { return std::string_view(text_).substr(span.offset, span.length); }

    std::string text_;
    std::string scheme_;
    std::optional<Span> authority_;  // raw text between "//" and the path
    std::string host_;
    std::optional<int> port_;
    Span path_;
    std::optional<Span> query_;
    std::optional<Span> fragment_;
};

// Decodes %XX escapes; nullopt on a malformed escape.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace platform::net
