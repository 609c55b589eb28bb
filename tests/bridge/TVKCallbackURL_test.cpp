#include "web/TVKCallbackURL.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/CaseName.h"

namespace {

using Params = std::map<std::string, std::string>;

// The host as the URL parser would hand it over for these addresses.
std::optional<std::string> hostOf(std::string_view address) {
    const auto scheme = address.find("://");
    if (scheme == std::string_view::npos) return std::nullopt;
    const auto rest = address.substr(scheme + 3);
    return std::string(rest.substr(0, rest.find_first_of("/?#")));
}

struct ParseCase {
    const char* name;
    const char* address;
    Params expected;
    friend void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }
};

class CallbackParams : public testing::TestWithParam<ParseCase> {};

TEST_P(CallbackParams, StoresRawSecondPartUnderFirst) {
    const auto& c = GetParam();
    const TVKCallbackURL url(hostOf(c.address), c.address);
    EXPECT_EQ(url.methodParams(), c.expected) << c.address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CallbackParams,
    testing::Values(
        ParseCase{"no_query", "qlbcallback://wx_login", {}},
        ParseCase{"one_letter_command", "qlbcallback://x", {}},
        ParseCase{"raw_value_kept", "qlbcallback://copytxt?txt=a%20b%2Bc+d", {{"txt", "a%20b%2Bc+d"}}},
        ParseCase{"last_repeat_wins", "qlbcallback://x?a=1&a=2", {{"a", "2"}}},
        ParseCase{"piece_without_value", "qlbcallback://x?flag&b=", {{"b", ""}}},
        ParseCase{"question_mark_in_value", "qlbcallback://x?link=p?q=1&t=2", {{"link", "p?q"}, {"t", "2"}}},
        ParseCase{"hash_kept", "qlbcallback://x?title=abc#top", {{"title", "abc#top"}}},
        ParseCase{"empty_name", "qlbcallback://x?=v", {{"", "v"}}},
        ParseCase{"path_without_query", "qlbcallback://x/k=v", {{"qlbcallback://x/k", "v"}}},
        ParseCase{"escaped_name_raw", "qlbcallback://x?t%78t=1", {{"t%78t", "1"}}},
        ParseCase{"extra_equals_and_blanks", "qlbcallback://x?a=1=2=3&&b= sp ", {{"a", "1"}, {"b", " sp "}}},
        ParseCase{"empty_query", "qlbcallback://x?", {}},
        ParseCase{"only_ampersands", "qlbcallback://x?&&&", {}}),
    testsupport::CaseName());

TEST(CallbackMethod, IsTheHostWithCaseKept) {
    EXPECT_EQ(TVKCallbackURL("Share_PYQ", "qlbcallback://Share_PYQ?a=1").methodName(), "Share_PYQ");
    EXPECT_FALSE(TVKCallbackURL(std::nullopt, "qlbcallback:?a=1").methodName().has_value());
}

TEST(CallbackMethod, HostDoesNotChangeParameterParsing) {
    const TVKCallbackURL url(std::nullopt, "qlbcallback:?a=1");
    EXPECT_EQ(url.methodParams(), (Params{{"a", "1"}}));
}

TEST(CallbackParamNamed, FindsExactNameOnly) {
    const TVKCallbackURL url("x", "qlbcallback://x?txt=hi&empty=");
    EXPECT_EQ(url.getParamNamed("txt"), "hi");
    EXPECT_EQ(url.getParamNamed("empty"), "");
    EXPECT_EQ(url.getParamNamed("TXT"), std::nullopt);
    EXPECT_EQ(url.getParamNamed("missing"), std::nullopt);
}

TEST(CallbackLimits, ExaminesOnlyTheFirstPieces) {
    std::string address = "qlbcallback://x?";
    for (std::size_t i = 0; i < TVKCallbackURL::kMaxParamPieces + 50; ++i)
        address += "p" + std::to_string(i) + "=v&";
    const TVKCallbackURL url("x", address);
    EXPECT_EQ(url.methodParams().size(), TVKCallbackURL::kMaxParamPieces);
    EXPECT_TRUE(url.getParamNamed("p" + std::to_string(TVKCallbackURL::kMaxParamPieces - 1)));
    EXPECT_FALSE(url.getParamNamed("p" + std::to_string(TVKCallbackURL::kMaxParamPieces)));
}

TEST(CallbackLimits, MegabyteValueIsKeptWhole) {
    const std::string value(1 << 20, 'a');
    const TVKCallbackURL url("x", "qlbcallback://x?big=" + value);
    EXPECT_EQ(url.getParamNamed("big"), value);
}

}  // namespace
