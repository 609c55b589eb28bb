// Escaping of outside text before it reaches a terminal.
#include "console/Printable.h"

#include <gtest/gtest.h>

#include <string>

#include "support/CaseName.h"

namespace {

struct PrintableCase {
    const char* name;
    std::string text;
    std::string shown;
    // Lets gtest print a case by its name instead of by its bytes.
    friend void PrintTo(const PrintableCase& c, std::ostream* out) { *out << c.name; }
};

class Printable : public testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, EscapesControlsAndBrokenBytesOnly) { EXPECT_EQ(console::printable(GetParam().text), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(
    Texts, Printable,
    testing::Values(PrintableCase{"plain_and_chinese", "a \"b\" \xE9\xA6\x96\xE9\xA1\xB5", "a \"b\" \xE9\xA6\x96\xE9\xA1\xB5"},
                    PrintableCase{"line_breaks_and_tab", "a\nb\r\tc", "a\\nb\\r\\tc"},
                    PrintableCase{"terminal_command", "\x1B[2J\x07", "\\e[2J\\x07"},
                    PrintableCase{"nul_and_delete", std::string("\0\x7F", 2), "\\x00\\x7F"},
                    PrintableCase{"c1_control", "a\xC2\x85z\xC2\x9B", "a\\u0085z\\u009B"},
                    PrintableCase{"broken_utf8", "\xE9\xA6 \xFF\xC0\x80", "\\xE9\\xA6 \\xFF\\xC0\\x80"},
                    PrintableCase{"surrogate_half", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
                    PrintableCase{"four_byte", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}),
    testsupport::CaseName());

}  // namespace
