#include "web/PercentCoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using web::addPercentEscapes;
using web::decodeFromPercentEscapeString;

struct DecodeCase {
    std::optional<std::string> raw;
    std::optional<std::string> expected;
};

class PercentDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(PercentDecode, DecodesOnceOrRejects) {
    EXPECT_EQ(decodeFromPercentEscapeString(GetParam().raw), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PercentDecode,
    testing::Values(DecodeCase{std::nullopt, std::nullopt},
                    DecodeCase{"", ""},
                    DecodeCase{"plain", "plain"},
                    DecodeCase{"a%20b%2Bc+d", "a b+c+d"},
                    DecodeCase{"%2520", "%20"},
                    DecodeCase{"%E5%BE%AE", "\xE5\xBE\xAE"},
                    DecodeCase{"%e5%be%ae", "\xE5\xBE\xAE"},
                    DecodeCase{"%00", std::string(1, '\0')},
                    DecodeCase{"100%", std::nullopt},
                    DecodeCase{"%2", std::nullopt},
                    DecodeCase{"%zz", std::nullopt},
                    DecodeCase{"%2g", std::nullopt},
                    DecodeCase{"%FF", std::nullopt},
                    DecodeCase{"%E5%BE", std::nullopt},
                    DecodeCase{"%ED%A0%80", std::nullopt},     // surrogate half
                    DecodeCase{"\xE5\xBE", std::nullopt}));  // raw bytes are checked too

TEST(PercentEscape, KeepsAllowedAsciiAndEscapesTheRestUpperCase) {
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
