/*
 * Table-driven tests for Url and percentDecode. parse splits text into scheme, host, port, path,
 * query and fragment, and absoluteString must give back the exact input text. Malformed text
 * yields an empty optional, and scheme tests ignore case. resolve is checked against the reference
 * resolution examples in RFC 3986, and percentDecode must refuse broken escapes.
 */
#include "platform/net/Url.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

// One expected split of a URL. An empty host means no host. For port, query and fragment, nullopt
// means the part is absent, as distinct from present but empty.
struct ParseCase {
    const char* text;
    const char* scheme;
    const char* host;
    std::optional<int> port;
    const char* path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

// A ":" with no digits gives no port, while "?" or "#" alone give an empty query or fragment. A
// "?" after "#" stays in the fragment, and userinfo is left out of host. Scheme and host keep
// their case, and without "//" everything after the colon is the path.
const ParseCase kParseCases[] = {
    {"http://example.test/a/b?x=1&y=2#top", "http", "example.test", std::nullopt, "/a/b", "x=1&y=2", "top"},
    {"HTTPS://Example.TEST:8443", "HTTPS", "Example.TEST", 8443, "", std::nullopt, std::nullopt},
    {"http://user:pw@host.test:80/p", "http", "host.test", 80, "/p", std::nullopt, std::nullopt},
    {"http://host.test:/p", "http", "host.test", std::nullopt, "/p", std::nullopt, std::nullopt},
    {"http://127.0.0.1:5/?", "http", "127.0.0.1", 5, "/", "", std::nullopt},
    {"http://h.test#", "http", "h.test", std::nullopt, "", std::nullopt, ""},
    {"http://h.test/a#f?notquery", "http", "h.test", std::nullopt, "/a", std::nullopt, "f?notquery"},
    {"qlbcallback://cmd?x=1", "qlbcallback", "cmd", std::nullopt, "", "x=1", std::nullopt},
    {"qlbcallback:cmd", "qlbcallback", "", std::nullopt, "cmd", std::nullopt, std::nullopt},
    {"mailto:someone@example.test?subject=hi", "mailto", "", std::nullopt, "someone@example.test", "subject=hi",
     std::nullopt},
    {"file:///tmp/a%20b.html", "file", "", std::nullopt, "/tmp/a%20b.html", std::nullopt, std::nullopt},
    {"a+b-c.d:rest", "a+b-c.d", "", std::nullopt, "rest", std::nullopt, std::nullopt},
    {"about:", "about", "", std::nullopt, "", std::nullopt, std::nullopt},
};

// The round trip through absoluteString must match byte for byte, so parsing keeps case and empty
// separators; hasHost must agree with whether the expected host is non-empty.
TEST(UrlParse, ComponentsTable) {
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(c.text);
        const auto url = Url::parse(c.text);
        ASSERT_TRUE(url.has_value());
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
        EXPECT_EQ(url->hasHost(), std::string(c.host).size() > 0);
        EXPECT_EQ(url->port(), c.port);
        EXPECT_EQ(url->path(), c.path);
        EXPECT_EQ(url->query(), c.query);
        EXPECT_EQ(url->fragment(), c.fragment);
        EXPECT_EQ(url->absoluteString(), c.text);
    }
}

// Refused inputs include a missing scheme and a scheme that starts with a digit or holds "_" or a
// blank. Blanks, tabs, newlines, NUL, DEL and bytes above 0x7F are refused anywhere in the text.
// So are a port above 65535 such as 99999, a port with letters, and a bracketed host. The NUL case
// is built with std::string so the byte is not cut off.
TEST(UrlParse, RefusesMalformedText) {
    const std::string refused[] = {
        "",
        "no-scheme-here",
        "/relative/path",
        "://missing",
        "1http://digit.first",
        "ht tp://blank.in.scheme",
        "http://blank in.path/",
        "http://h.test/tab\there",
        "http://h.test/newline\n",
        std::string("http://h.test/nul") + '\0',
        "http://h.test/del\x7f",
        "http://h.test/caf\xc3\xa9",
        "http://h.test:99999/",
        "http://h.test:12a/",
        "http://[::1]:80/",
        "sch_eme:x",
    };
    for (const auto& text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Url::parse(text).has_value());
    }
}

// isFile and hasScheme compare the scheme without regard to case, yet "https" does not match
// "http".
TEST(UrlParse, SchemeTestsIgnoreCase) {
    EXPECT_TRUE(Url::parse("FILE:///x")->isFile());
    EXPECT_TRUE(Url::parse("HtTp://h/")->hasScheme("http"));
    EXPECT_FALSE(Url::parse("https://h/")->hasScheme("http"));
    EXPECT_FALSE(Url::parse("http://h/")->isFile());
}

// The normal and abnormal examples of RFC 3986, section 5.4.
TEST(UrlResolve, ReferenceResolutionTable) {
    const auto base = Url::parse("http://a/b/c/d;p?q");
    ASSERT_TRUE(base);
    const std::pair<const char*, const char*> cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../g", "http://a/g"},
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
        {"https://other.test:8080/x/../y", "https://other.test:8080/y"},
    };
    for (const auto& [relative, expected] : cases) {
        SCOPED_TRACE(relative);
        const auto resolved = Url::resolve(*base, relative);
        ASSERT_TRUE(resolved.has_value());
        EXPECT_EQ(resolved->absoluteString(), expected);
    }
}

TEST(UrlResolve, HostWithEmptyPathAndRefusals) {
    const auto base = Url::parse("http://h.test:81");
    ASSERT_TRUE(base);
    const auto resolved = Url::resolve(*base, "next?a=b");
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->absoluteString(), "http://h.test:81/next?a=b");
    EXPECT_EQ(resolved->port(), 81);
    EXPECT_FALSE(Url::resolve(*base, "bad path").has_value());
    EXPECT_FALSE(Url::resolve(*base, "http://h.test:70000/").has_value());
}

// Each "%" needs two hex digits after it, so "%2F" decodes to "/". A trailing "%2" or a lone "%"
// is too short and "%zz" is not hex, so each gives nullopt.
TEST(PercentDecode, DecodesAndRefusesBrokenEscapes) {
    EXPECT_EQ(percentDecode("a%20b%2Fc"), "a b/c");
    EXPECT_EQ(percentDecode("plain"), "plain");
    EXPECT_FALSE(percentDecode("bad%2").has_value());
    EXPECT_FALSE(percentDecode("bad%zz").has_value());
    EXPECT_FALSE(percentDecode("%").has_value());
}

}  // namespace
}  // namespace platform::net
