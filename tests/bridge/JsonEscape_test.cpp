#include "web/JsonEscape.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace {

using web::jsonEscape;

struct EscapeCase {
    std::string input;
    std::string expected;
};

// The cases carry no name generator or PrintTo, so gtest numbers them in the order listed.
class JsonEscapeCases : public testing::TestWithParam<EscapeCase> {};

TEST_P(JsonEscapeCases, EscapesOnlyWhatMustBe) { EXPECT_EQ(jsonEscape(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonEscapeCases,
    testing::Values(EscapeCase{"", ""},
                    EscapeCase{"plain / text 'quoted' \xE5\xBE\xAE", "plain / text 'quoted' \xE5\xBE\xAE"},
                    EscapeCase{"a\"b\\c", "a\\\"b\\\\c"},
                    EscapeCase{"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
                    EscapeCase{std::string("\0\x01\x1F\x7F", 4), "\\u0000\\u0001\\u001f\x7F"},
                    EscapeCase{"x\xE2\x80\xA8y\xE2\x80\xA9z", "x\\u2028y\\u2029z"},
                    EscapeCase{"\xE2\x80\xA7\xE2\x80\xAA", "\xE2\x80\xA7\xE2\x80\xAA"},  // neighbours stay
                    EscapeCase{"\xE2\x80", "\xE2\x80"}));                                // cut short stays

TEST(JsonEscape, ResultParsesBackToTheInput) {
    std::string all;
    for (int c = 1; c < 0x80; ++c) all.push_back(static_cast<char>(c));
    all += "\xE2\x80\xA8\xE2\x80\xA9\xF0\x9F\x98\x80";
    const auto parsed = nlohmann::json::parse("\"" + jsonEscape(all) + "\"");
    EXPECT_EQ(parsed.get<std::string>(), all);
}

}  // namespace
