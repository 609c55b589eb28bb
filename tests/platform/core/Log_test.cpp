#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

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
    // A cut line keeps no more than its text: not the megabyte it was cut from.
    EXPECT_LE(Log::shared().heldBytes(), 300 * (sizeof(std::string) + Log::kMaxLineBytes + 64));
}

// So does a short line handed over in a string with a large allocation.
TEST_F(LogTest, AShortLineInALargeAllocationKeepsOnlyItsText) {
    std::string line(1 << 20, 'x');
    line.resize(10);
    log(std::move(line));
    EXPECT_EQ(Log::shared().lines(), std::vector<std::string>{"xxxxxxxxxx"});
    EXPECT_LE(Log::shared().heldBytes(), sizeof(std::string) + 64);
}

// The newest lines are kept, as many as the log promises, never fewer.
TEST_F(LogTest, KeepsTheNewestLinesAfterOverflow) {
    const std::size_t written = Log::kKeptLines + Log::kKeptLines / 2 + 7;
    for (std::size_t i = 0; i < written; ++i) log("line " + std::to_string(i));
    const auto lines = Log::shared().lines();
    ASSERT_EQ(lines.size(), Log::kKeptLines);
    EXPECT_EQ(lines.front(), "line " + std::to_string(written - Log::kKeptLines));
    EXPECT_EQ(lines.back(), "line " + std::to_string(written - 1));
}

// A line made of pieces is cut as it is built: the cut may fall in any piece,
// even inside a character that spans two pieces, and only the kept bytes are copied.
TEST(BoundedLineTest, CutsAcrossPiecesAtACharacterBoundary) {
    const std::string half(Log::kMaxLineBytes / 2, 'a');
    const std::string huge(1 << 20, 'b');
    const std::string cut = Log::kCutMarker;
    struct Case {
        const char* name;
        std::string line;
        std::string expected;
    };
    const Case cases[] = {
        {"short", boundedLine({"page ", "load", ""}), "page load"},
        {"exactly_the_limit", boundedLine({half, half}), half + half},
        {"cut_in_the_second_piece", boundedLine({"x: ", huge, " (end)"}),
         "x: " + huge.substr(0, Log::kMaxLineBytes - 3) + cut + std::to_string(huge.size() + 9 - Log::kMaxLineBytes) + " bytes]"},
        // A three-byte character whose first byte is the last one within the limit.
        {"character_across_pieces_at_the_limit", boundedLine({half + half.substr(1) + "\xE5", "\xBE\xAE" + huge}),
         half + half.substr(1) + cut + std::to_string(3 + huge.size()) + " bytes]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& line = c.line;
        EXPECT_EQ(line, c.expected);
        EXPECT_LE(line.capacity(), Log::kMaxLineBytes + 64);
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
