/*
 * Checks console::LineSplitter and console::LineReader. The splitter takes bytes in pieces cut
 * anywhere and hands on each line without its '\n' and without a '\r' just before it, even when
 * the two fall into different pieces; it keeps empty lines, and on finish hands on an unterminated
 * rest only if it is not empty. The reader runs that over a file descriptor on its own thread,
 * calling the line callback per line and the end callback once the descriptor reaches end of file.
 */
#include "console/LineReader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/CaseName.h"

namespace {

using Lines = std::vector<std::string>;

// Feeds `pieces` one after another and returns the lines handed on, the rest included.
Lines splitPieces(const std::vector<std::string>& pieces) {
    Lines lines;
    const auto keep = [&](std::string line) { lines.push_back(std::move(line)); };
    console::LineSplitter splitter;
    for (const auto& piece : pieces) splitter.feed(piece, keep);
    splitter.finish(keep);
    return lines;
}

struct SplitCase {
    const char* name;
    std::vector<std::string> pieces;
    Lines expected;
    friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }
};

class LineSplitting : public testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, GivesEachLineOnceWhereverThePiecesAreCut) {
    EXPECT_EQ(splitPieces(GetParam().pieces), GetParam().expected);
}

// newline_alone gives "ab" and one empty line: the second '\n' ends an empty line and finish has
// nothing left, so no third line appears.
INSTANTIATE_TEST_SUITE_P(
    Pieces, LineSplitting,
    testing::Values(SplitCase{"several_in_one_piece", {"a\nb\nc\n"}, {"a", "b", "c"}},
                    SplitCase{"line_over_many_pieces", {"ab", "cd", "e", "f\ng"}, {"abcdef", "g"}},
                    SplitCase{"newline_alone", {"ab", "\n", "\n"}, {"ab", ""}},
                    SplitCase{"crlf_cut_between_pieces", {"ab\r", "\ncd\r\n"}, {"ab", "cd"}},
                    SplitCase{"empty_lines_kept", {"\n\na\n"}, {"", "", "a"}},
                    SplitCase{"rest_without_newline", {"a\nlast"}, {"a", "last"}},
                    SplitCase{"empty_pieces", {"", "a", "", "\n", ""}, {"a"}},
                    SplitCase{"nothing", {}, {}}),
    testsupport::CaseName());

// The reader thread hands on a 16 MB line whole between two short lines, then the end.
TEST(LineReaderTest, ReadsAVeryLongLineWholeFromAPipe) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::mutex mutex;
    std::condition_variable changed;
    Lines lines;
    bool ended = false;
    console::LineReader reader(
        fds[0], true,
        [&](std::string line) {
            std::lock_guard lock(mutex);
            lines.push_back(std::move(line));
        },
        [&] {
            std::lock_guard lock(mutex);
            ended = true;
            changed.notify_all();
        });
    const std::string longLine(16 << 20, 'x');
    // A pipe holds far less than 16 MB, so the write blocks until the reader drains it; writing on
    // its own thread leaves the main thread free to wait, and the loop resumes after partial
    // writes. Closing the write end gives the reader end of file, which hands on "last" and then
    // calls the end callback.
    std::thread writer([&] {
        const std::string input = "first\n" + longLine + "\nlast";
        for (std::size_t done = 0; done < input.size();) {
            const auto wrote = ::write(fds[1], input.data() + done, input.size() - done);
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        ::close(fds[1]);
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return ended; });
    }
    writer.join();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "first");
    EXPECT_TRUE(lines[1] == longLine) << "long line of " << lines[1].size() << " bytes";
    EXPECT_EQ(lines[2], "last");
}

}  // namespace
