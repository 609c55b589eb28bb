#pragma once
// The log line of a failed page load.
#include <string>
#include <string_view>

namespace web {

// "page load failed: ADDRESS (CODE MEANING)": the address without its query or
// fragment (they may carry tokens), and the error code with what it means; cut
// at the log's line length as it is built, so a long address is never copied whole.
std::string loadFailureLine(std::string_view address, int code);

}  // namespace web
