#pragma once
// The outcome of one load: a response and its body, or an error code (Errors.h).
#include <optional>
#include <string>

#include "platform/net/UrlResponse.h"

namespace platform::net {

struct LoadResult {
    std::optional<UrlResponse> response{};
    std::string data{};
    int errorCode = 0;
    std::string errorDescription{};
    bool fromCache = false;

    bool ok() const { return errorCode == 0 && response.has_value(); }

    static LoadResult failure(int code, std::string description);
};

}  // namespace platform::net
