/*
 * Checks that web::integerValue, int32Value and uint32Value read a page's optional text alike:
 * skip leading white space, take at most one sign, then the run of digits up to the first other
 * byte, giving 0 when the text is absent or no digit follows the sign. The long long result
 * saturates at its limits, and the 32-bit forms clamp again, int32 to its own range and uint32 to
 * 0 through 4294967295.
 */
#include "web/PageInteger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "support/CaseName.h"

namespace {

// integer, int32 and uint32 are the expected results of the three functions for the same text.
struct IntegerCase {
    const char* name;
    std::optional<std::string> text;
    long long integer;
    std::int32_t int32;
    std::uint32_t uint32;
    friend void PrintTo(const IntegerCase& c, std::ostream* out) { *out << c.name; }
};

constexpr long long kLLMax = std::numeric_limits<long long>::max();
constexpr long long kLLMin = std::numeric_limits<long long>::min();
constexpr std::int32_t kI32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kI32Min = std::numeric_limits<std::int32_t>::min();

class PageIntegerValue : public testing::TestWithParam<IntegerCase> {};

TEST_P(PageIntegerValue, ReadsLeadingDigitsClamped) {
    const auto& c = GetParam();
    EXPECT_EQ(web::integerValue(c.text), c.integer);
    EXPECT_EQ(web::int32Value(c.text), c.int32);
    EXPECT_EQ(web::uint32Value(c.text), c.uint32);
}

// Traced: "2147483648" stays whole as long long, clamps to 2147483647 as int32 and fits uint32
// unchanged; "-1" gives -1 twice but 0 as uint32, since negatives clamp up to 0. "- 5" and "+-5"
// give 0 because the digits must follow the single sign directly.
INSTANTIATE_TEST_SUITE_P(
    Texts, PageIntegerValue,
    testing::Values(IntegerCase{"absent", std::nullopt, 0, 0, 0u},
                    IntegerCase{"empty", "", 0, 0, 0u},
                    IntegerCase{"letters", "abc", 0, 0, 0u},
                    IntegerCase{"plain", "42", 42, 42, 42u},
                    IntegerCase{"white_space_and_plus", " \t\n\r\f\v+7", 7, 7, 7u},
                    IntegerCase{"trailing_letters", "12abc", 12, 12, 12u},
                    IntegerCase{"decimal_point", "3.9", 3, 3, 3u},
                    IntegerCase{"minus_one", "-1", -1, -1, 0u},
                    IntegerCase{"lone_minus", "-", 0, 0, 0u},
                    IntegerCase{"two_signs", "+-5", 0, 0, 0u},
                    IntegerCase{"sign_then_blank", "- 5", 0, 0, 0u},
                    IntegerCase{"letter_then_number", "x 5", 0, 0, 0u},
                    IntegerCase{"leading_zeros", "00012", 12, 12, 12u},
                    IntegerCase{"int32_max", "2147483647", 2147483647, kI32Max, 2147483647u},
                    IntegerCase{"int32_max_plus_one", "2147483648", 2147483648LL, kI32Max, 2147483648u},
                    IntegerCase{"int32_min", "-2147483648", -2147483648LL, kI32Min, 0u},
                    IntegerCase{"int32_min_minus_one", "-2147483649", -2147483649LL, kI32Min, 0u},
                    IntegerCase{"int64_max", "9223372036854775807", kLLMax, kI32Max, 4294967295u},
                    IntegerCase{"int64_max_plus_one", "9223372036854775808", kLLMax, kI32Max, 4294967295u},
                    IntegerCase{"int64_min", "-9223372036854775808", kLLMin, kI32Min, 0u},
                    IntegerCase{"huge_negative", "-99999999999999999999999", kLLMin, kI32Min, 0u},
                    IntegerCase{"huge_positive", "99999999999999999999999", kLLMax, kI32Max, 4294967295u}),
    testsupport::CaseName());

}  // namespace
