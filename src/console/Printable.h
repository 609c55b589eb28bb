#pragma once
// Text from pages and the outside world, made safe for a terminal: control
// characters (C0, DEL and C1) and bytes that are not UTF-8 become visible
// escapes (\n, \t, \r, \e, \xNN, \u0085), so a page cannot fake lines or send
// terminal commands. Everything else stays as it is.
#include <string>
#include <string_view>

namespace console {

std::string printable(std::string_view text);

}  // namespace console
