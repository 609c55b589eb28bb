#include "web/LoadFailureLine.h"

#include "platform/net/Errors.h"

namespace web {

std::string loadFailureLine(const std::string& address, int code) {
    const std::string where = address.substr(0, address.find_first_of("?#"));
    return "page load failed: " + (where.empty() ? std::string("(no address)") : where) + " (" + std::to_string(code) +
           " " + platform::net::describeError(code) + ")";
}

}  // namespace web
