#pragma once
// One held answer, shared between the memory and disk stores of the URL cache.
#include <cstddef>
#include <memory>
#include <optional>

#include "platform/net/UrlResponse.h"

namespace platform::net {

struct CacheEntry {
    std::shared_ptr<const CachedUrlResponse> value;
    std::optional<double> expiresAt;  // wall-clock seconds; none = fresh until evicted
    std::size_t cost = 0;             // bytes charged against a capacity

    bool isStale(double now) const { return expiresAt && now >= *expiresAt; }
};

// Bytes an answer occupies: body, URL and header text.
std::size_t costOf(const CachedUrlResponse& cached);

}  // namespace platform::net
