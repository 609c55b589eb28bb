#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { Log::reset(); }
    void TearDown() override { Log::reset(); }
};

TEST_F(LogTest, LongLinesAreCutWithAMarkerSoMemoryStaysBounded) {
    const std::string huge(1 << 20, 'x');
    for (int i = 0; i < 300; ++i) log("refused " + huge);
    const auto lines = Log::shared().lines();
    ASSERT_EQ(lines.size(), 300u);
    const std::string marker = std::string(Log::kCutMarker) + std::to_string(huge.size() + 8 - Log::kMaxLineBytes) + " bytes]";
    for (const auto& line : lines) {
        ASSERT_EQ(line.size(), Log::kMaxLineBytes + marker.size());
        EXPECT_TRUE(line.starts_with("refused xxx"));
        EXPECT_TRUE(line.ends_with(marker)) << line.substr(Log::kMaxLineBytes);
    }
}

TEST_F(LogTest, ACutNeverSplitsACharacterAndShortLinesStayWhole) {
    // Three-byte characters: the limit falls inside one of them.
    std::string text;
    while (text.size() <= Log::kMaxLineBytes) text += "\xE5\xBE\xAE";
    log(text);
    log("short line");
    const auto lines = Log::shared().lines();
    const std::string kept = lines[0].substr(0, lines[0].find(Log::kCutMarker));
    EXPECT_EQ(kept.size() % 3, 0u);
    EXPECT_LE(kept.size(), Log::kMaxLineBytes);
    EXPECT_EQ(lines[1], "short line");
}

}  // namespace
}  // namespace platform
