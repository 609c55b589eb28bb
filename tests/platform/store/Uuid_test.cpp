/*
 * Checks that createUuidString yields upper-case version-4 UUIDs, distinct over 200 draws. It also
 * checks that the version and variant bits are forced whatever bytes the random source supplies,
 * and that a failing source gives an empty result.
 */
#include "platform/store/Uuid.h"

#include <regex>
#include <set>

#include <gtest/gtest.h>

namespace platform::store {
namespace {

TEST(UuidTest, IsUpperCaseVersion4) {
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const auto uuid = createUuidString();
        ASSERT_TRUE(uuid);
        EXPECT_TRUE(std::regex_match(*uuid, form)) << *uuid;
        seen.insert(*uuid);
    }
    // All 200 strings differ.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UuidTest, SetsVersionAndVariantBitsOverAnyBytes) {
    const auto allOnes = createUuidString([](std::span<std::uint8_t> buffer) {
        std::fill(buffer.begin(), buffer.end(), 0xFF);
        return true;
    });
    // All ones: the version nibble becomes 4, and clearing the second variant bit turns F into B
    // (binary 1011).
    EXPECT_EQ(allOnes, "FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF");
    const auto allZeros = createUuidString([](std::span<std::uint8_t> buffer) {
        std::fill(buffer.begin(), buffer.end(), 0);
        return true;
    });
    // All zeros: the version nibble becomes 4, and setting the top variant bit gives 8 (binary
    // 1000).
    EXPECT_EQ(allZeros, "00000000-0000-4000-8000-000000000000");
}

TEST(UuidTest, FailingSourceGivesNothing) {
    EXPECT_FALSE(createUuidString([](std::span<std::uint8_t>) { return false; }));
}

}  // namespace
}  // namespace platform::store
