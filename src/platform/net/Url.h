#pragma once
// An absolute URL, parsed once by hand: "scheme://authority/path?query#fragment"
// or "scheme:opaque". Components are kept as written (no case folding, no
// percent-decoding); absoluteString() is the exact text given.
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
    const std::string& path() const { return path_; }
    const std::optional<std::string>& query() const { return query_; }
    const std::optional<std::string>& fragment() const { return fragment_; }
    const std::string& absoluteString() const { return text_; }

    // Case-insensitive scheme test, e.g. hasScheme("http").
    bool hasScheme(std::string_view scheme) const;
    bool isFile() const { return hasScheme("file"); }

    bool operator==(const Url& other) const { return text_ == other.text_; }

private:
    std::string text_;
    std::string scheme_;
    std::optional<std::string> authority_;  // raw text between "//" and the path
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

// Decodes %XX escapes; nullopt on a malformed escape.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace platform::net
