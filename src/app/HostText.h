#pragma once
// What a host setting may hold: a host name or IPv4 address (letters, digits,
// "-" and "."), optionally followed by ":PORT" with a port from 1 to 65535.
// Anything else (blanks, line breaks, a path, a user) would change what a
// request or a header says.
#include <string_view>

namespace app {

bool isHostText(std::string_view text);

}  // namespace app
