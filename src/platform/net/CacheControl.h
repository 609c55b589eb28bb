#pragma once
// The parts of Cache-Control the URL cache acts on.
#include <optional>

#include "platform/net/Headers.h"

namespace platform::net {

struct CacheControl {
    std::optional<long long> maxAge;
    bool noStore = false;

    static CacheControl fromHeaders(const Headers& headers);
    // Stored by the loader: max-age above zero and no no-store.
    bool allowsStoring() const { return !noStore && maxAge && *maxAge > 0; }
};

}  // namespace platform::net
