#pragma once
// What to load: URL, method, headers, body and how the cache may answer.
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Headers.h"
#include "platform/net/Url.h"

namespace platform::net {

enum class CachePolicy { UseProtocol, ReloadIgnoringCache, ReturnCacheElseLoad };

struct UrlRequest {
    UrlRequest() = default;
    explicit UrlRequest(Url target) : url(std::move(target)) {}

    Url url;
    std::string method = "GET";
    Headers headers;
    std::string body;
    CachePolicy cachePolicy = CachePolicy::UseProtocol;
    double timeoutSeconds = 30;
    // Goes out on a connection of its own, so it reaches the wire at most once: on a
    // reused connection that turns out dead, libcurl would send it again. Requests that
    // may change something (neither GET nor HEAD) always go out this way.
    bool sendAtMostOnce = false;

    void setHeader(std::string_view name, std::string value) { net::setHeader(headers, name, std::move(value)); }
    std::optional<std::string> header(std::string_view name) const { return findHeader(headers, name); }
};

}  // namespace platform::net
