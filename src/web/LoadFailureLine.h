#pragma once
// The log line of a failed page load.
#include <string>

namespace web {

// "page load failed: ADDRESS (CODE MEANING)": the address without its query or
// fragment (they may carry tokens), and the error code with what it means.
std::string loadFailureLine(const std::string& address, int code);

}  // namespace web
