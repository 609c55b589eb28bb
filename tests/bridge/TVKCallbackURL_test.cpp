/*
 * Checks how TVKCallbackURL reads a parsed qlbcallback address: methodName is the host as written,
 * and methodParams takes the text after the first '?' anywhere in the address, even past a '#', or
 * the whole address when there is none. That text is split at '&'; a piece needs an '=', its name
 * and raw value are the parts before the first and second '=', and later repeats replace earlier
 * ones. Only the first kMaxParamPieces pieces are examined, with one log line when more were
 * given.
 */
#include "web/TVKCallbackURL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include <string>

#include "support/CaseName.h"

namespace {

using Params = TVKCallbackURL::Params;

// The address as the web view hands it over: parsed by the URL parser.
platform::net::Url parsed(std::string_view address) {
    // A string that does not parse records a non-fatal failure and falls back to a fixed address,
    // so the remaining expectations still run instead of dereferencing an empty result.
    auto url = platform::net::Url::parse(address);
    if (!url) ADD_FAILURE() << "does not parse: " << address;
    return url ? *url : *platform::net::Url::parse("qlbcallback://unparsed");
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
    const TVKCallbackURL url(parsed(c.address));
    EXPECT_EQ(url.methodParams(), c.expected) << c.address;
}

// Traced: "x?link=p?q=1&t=2" gives the piece "link=p?q=1", cut at '=' into link, p?q and 1, so
// link is "p?q" and the trailing 1 is dropped; "x/k=v" has no '?', so the whole address is the one
// piece and the scheme becomes part of the name.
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
        ParseCase{"extra_equals_and_plus", "qlbcallback://x?a=1=2=3&&b=+sp+", {{"a", "1"}, {"b", "+sp+"}}},
        ParseCase{"question_mark_in_fragment", "qlbcallback://x#f?a=1", {{"a", "1"}}},
        ParseCase{"empty_query", "qlbcallback://x?", {}},
        ParseCase{"only_ampersands", "qlbcallback://x?&&&", {}}),
    testsupport::CaseName());

TEST(CallbackMethod, IsTheHostWithCaseKept) {
    EXPECT_EQ(TVKCallbackURL(parsed("qlbcallback://Share_PYQ?a=1")).methodName(), "Share_PYQ");
    EXPECT_FALSE(TVKCallbackURL(parsed("qlbcallback:?a=1")).methodName().has_value());
}

TEST(CallbackMethod, HostDoesNotChangeParameterParsing) {
    const TVKCallbackURL url(parsed("qlbcallback:?a=1"));
    EXPECT_EQ(url.methodParams(), (Params{{"a", "1"}}));
}

TEST(CallbackParamNamed, FindsExactNameOnly) {
    const TVKCallbackURL url(parsed("qlbcallback://x?txt=hi&empty="));
    EXPECT_EQ(url.getParamNamed("txt"), "hi");
    // Names are compared exactly, case included, and a piece with an empty value is present rather
    // than missing.
    EXPECT_EQ(url.getParamNamed("empty"), "");
    EXPECT_EQ(url.getParamNamed("TXT"), std::nullopt);
    EXPECT_EQ(url.getParamNamed("missing"), std::nullopt);
}

// Builds pieces p0=v through p(pieces-1)=v, so kMax + 50 pieces give names up to p(kMax+49).
std::string addressWithPieces(std::size_t pieces) {
    std::string address = "qlbcallback://x?p0=v";
    for (std::size_t i = 1; i < pieces; ++i) address += "&p" + std::to_string(i) + "=v";
    return address;
}

// Counts shared log lines about ignored pieces; callers reset the log first so only the latest
// parse is counted.
std::size_t ignoredPiecesLines() {
    const auto lines = platform::Log::shared().lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("were ignored") != std::string::npos;
    }));
}

TEST(CallbackLimits, ExaminesOnlyTheFirstPiecesAndSaysSoOnce) {
    constexpr auto kMax = TVKCallbackURL::kMaxParamPieces;
    platform::Log::reset();
    const TVKCallbackURL url(parsed(addressWithPieces(kMax + 50)));
    EXPECT_EQ(url.methodParams().size(), kMax);
    EXPECT_TRUE(url.getParamNamed("p" + std::to_string(kMax - 1)));
    EXPECT_FALSE(url.getParamNamed("p" + std::to_string(kMax)));
    EXPECT_EQ(ignoredPiecesLines(), 1u);

    platform::Log::reset();
    EXPECT_EQ(TVKCallbackURL(parsed(addressWithPieces(kMax))).methodParams().size(), kMax);
    EXPECT_EQ(ignoredPiecesLines(), 0u);
}

TEST(CallbackLimits, MegabyteValueIsKeptWhole) {
    const std::string value(1 << 20, 'a');
    const TVKCallbackURL url(parsed("qlbcallback://x?big=" + value));
    EXPECT_EQ(url.getParamNamed("big"), value);
}

}  // namespace
