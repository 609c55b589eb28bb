/*
 * Builds the failed-load log line, cutting the address at its first "?" or "#": "a/b?t=1" logs as
 * "a/b", and "?x" as "(no address)".
 */
#include "web/LoadFailureLine.h"

#include "platform/core/Log.h"
#include "platform/net/Errors.h"

namespace web {

std::string loadFailureLine(std::string_view address, int code) {
    const std::string_view where = address.substr(0, address.find_first_of("?#"));
    return platform::boundedLine({"page load failed: ", where.empty() ? "(no address)" : where, " (", std::to_string(code),
                                  " ", platform::net::describeError(code), ")"});
}

}  // namespace web
