/*
 * Checks percent decoding and encoding. decodeFromPercentEscapeString maps absent to absent, turns
 * each %XX of either hex case into one byte in a single pass, leaves '+' alone, and gives nothing
 * for a broken escape or for a result that is not valid UTF-8. addPercentEscapes keeps ASCII
 * letters, digits and the listed punctuation and writes every other byte as %XX in upper case, '%'
 * included, so decoding its output gives any valid text back.
 */
#include "web/PercentCoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/CaseName.h"

namespace {

using web::addPercentEscapes;
using web::decodeFromPercentEscapeString;

struct DecodeCase {
    const char* name;
    std::optional<std::string> raw;
    std::optional<std::string> expected;
    friend void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }
};

class PercentDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecode, DecodesOnceOrRejects) {
    EXPECT_EQ(decodeFromPercentEscapeString(GetParam().raw), GetParam().expected);
}

// "%2520" decodes to "%20" and stops there, since the result is not decoded again; "%ED%A0%80" is
// refused because it encodes a surrogate half, which is not valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Values, PercentDecode,
    testing::Values(DecodeCase{"absent", std::nullopt, std::nullopt},
                    DecodeCase{"empty", "", ""},
                    DecodeCase{"plain", "plain", "plain"},
                    DecodeCase{"space_and_plus", "a%20b%2Bc+d", "a b+c+d"},
                    DecodeCase{"escaped_percent", "%2520", "%20"},
                    DecodeCase{"utf8_upper", "%E5%BE%AE", "\xE5\xBE\xAE"},
                    DecodeCase{"utf8_lower", "%e5%be%ae", "\xE5\xBE\xAE"},
                    DecodeCase{"nul_byte", "%00", std::string(1, '\0')},
                    DecodeCase{"trailing_percent", "100%", std::nullopt},
                    DecodeCase{"short_escape", "%2", std::nullopt},
                    DecodeCase{"non_hex", "%zz", std::nullopt},
                    DecodeCase{"half_hex", "%2g", std::nullopt},
                    DecodeCase{"invalid_utf8_byte", "%FF", std::nullopt},
                    DecodeCase{"cut_utf8", "%E5%BE", std::nullopt},
                    DecodeCase{"surrogate_half", "%ED%A0%80", std::nullopt},
                    DecodeCase{"raw_cut_utf8", "\xE5\xBE", std::nullopt}),  // raw bytes are checked too
    testsupport::CaseName());

TEST(PercentEscape, KeepsAllowedAsciiAndEscapesTheRestUpperCase) {
    // Only the ends of the letter and digit ranges are listed here; the round-trip test covers the
    // rest of ASCII.
    const std::string kept = "AZaz09!$&'()*+,-./:;=?@_~";
    EXPECT_EQ(addPercentEscapes(kept), kept);
    EXPECT_EQ(addPercentEscapes(" %#\"<>[]\\^`{|}"), "%20%25%23%22%3C%3E%5B%5D%5C%5E%60%7B%7C%7D");
    EXPECT_EQ(addPercentEscapes("\xE5\xBE\xAE"), "%E5%BE%AE");
    EXPECT_EQ(addPercentEscapes(std::string_view("\0\x7F", 2)), "%00%7F");
}

TEST(PercentEscape, EscapesExistingEscapesAgain) { EXPECT_EQ(addPercentEscapes("%20"), "%2520"); }

TEST(PercentEscape, DecodeUndoesEscapeForEveryValidText) {
    std::string all;
    for (int c = 0; c < 0x80; ++c) all.push_back(static_cast<char>(c));
    all += "\xE5\xBE\xAE \xF0\x9F\x98\x80 %20 +";
    EXPECT_EQ(decodeFromPercentEscapeString(addPercentEscapes(all)), all);
}

}  // namespace
