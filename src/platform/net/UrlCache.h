#pragma once
// The URL cache: answers to GET requests kept in memory (LRU by bytes) and,
// optionally, in an SQLite file on disk. Thread-safe.
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/net/DiskCache.h"
#include "platform/net/MemoryCache.h"
#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"

namespace platform::net {

class UrlCache {
public:
    // A disk capacity of 0 or no directory means no disk store.
    UrlCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::optional<std::filesystem::path> diskDirectory);
    virtual ~UrlCache();
    UrlCache(const UrlCache&) = delete;
    UrlCache& operator=(const UrlCache&) = delete;

    // None when not held, when the request's policy is ReloadIgnoringCache, or when stale
    // (ReturnCacheElseLoad accepts stale entries).
    virtual std::shared_ptr<const CachedUrlResponse> cachedResponseForRequest(const UrlRequest& request);
    // GET answers only. A Cache-Control max-age makes the entry stale that many seconds later;
    // without one it stays fresh until evicted.
    virtual void storeCachedResponse(const CachedUrlResponse& cached, const UrlRequest& request);
    void removeAll();

    std::size_t currentMemoryUsage() const;
    std::size_t currentDiskUsage() const;
    std::size_t memoryCapacity() const { return memoryCapacity_; }
    std::size_t diskCapacity() const { return diskCapacity_; }

    // Wall-clock seconds used for freshness; tests replace it.
    using WallClock = std::function<double()>;
    void setClock(WallClock clock);

    // The process-wide cache; by default 4 MiB in memory and no disk.
    static std::shared_ptr<UrlCache> shared();
    static void setShared(std::shared_ptr<UrlCache> cache);

private:
    double now() const;

    const std::size_t memoryCapacity_;
    const std::size_t diskCapacity_;
    mutable std::mutex mutex_;
    MemoryCache memory_;
    std::unique_ptr<DiskCache> disk_;
    WallClock clock_;
};

}  // namespace platform::net
