#include "web/PageInteger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

struct IntegerCase {
    std::optional<std::string> text;
    long long integer;
    std::int32_t int32;
    std::uint32_t uint32;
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

INSTANTIATE_TEST_SUITE_P(
    Texts, PageIntegerValue,
    testing::Values(IntegerCase{std::nullopt, 0, 0, 0u},
                    IntegerCase{"", 0, 0, 0u},
                    IntegerCase{"abc", 0, 0, 0u},
                    IntegerCase{"42", 42, 42, 42u},
                    IntegerCase{" \t\n\r\f\v+7", 7, 7, 7u},
                    IntegerCase{"12abc", 12, 12, 12u},
                    IntegerCase{"3.9", 3, 3, 3u},
                    IntegerCase{"-1", -1, -1, 0u},
                    IntegerCase{"-", 0, 0, 0u},
                    IntegerCase{"+-5", 0, 0, 0u},
                    IntegerCase{"- 5", 0, 0, 0u},
                    IntegerCase{"x 5", 0, 0, 0u},
                    IntegerCase{"00012", 12, 12, 12u},
                    IntegerCase{"2147483647", 2147483647, kI32Max, 2147483647u},
                    IntegerCase{"2147483648", 2147483648LL, kI32Max, 2147483648u},
                    IntegerCase{"-2147483648", -2147483648LL, kI32Min, 0u},
                    IntegerCase{"-2147483649", -2147483649LL, kI32Min, 0u},
                    IntegerCase{"9223372036854775807", kLLMax, kI32Max, 4294967295u},
                    IntegerCase{"9223372036854775808", kLLMax, kI32Max, 4294967295u},
                    IntegerCase{"-9223372036854775808", kLLMin, kI32Min, 0u},
                    IntegerCase{"-99999999999999999999999", kLLMin, kI32Min, 0u},
                    IntegerCase{"99999999999999999999999", kLLMax, kI32Max, 4294967295u}));

}  // namespace
