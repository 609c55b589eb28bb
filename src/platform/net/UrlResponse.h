#pragma once
// The head of an answer, and an answer as the URL cache keeps it.
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Headers.h"
#include "platform/net/Url.h"

namespace platform::net {

struct UrlResponse {
    Url url{};
    int statusCode = 0;
    std::string mimeType = "application/octet-stream";
    std::optional<std::string> textEncodingName{};
    long long expectedContentLength = -1;
    Headers headers{};

    std::optional<std::string> header(std::string_view name) const { return findHeader(headers, name); }
};

struct CachedUrlResponse {
    enum StoragePolicy { Allowed, AllowedInMemoryOnly, NotAllowed };

    UrlResponse response{};
    std::string data{};
    StoragePolicy storagePolicy = Allowed;
};

}  // namespace platform::net
