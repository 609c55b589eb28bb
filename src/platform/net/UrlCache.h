#pragma once
// The URL cache: answers to GET requests kept in memory (LRU by bytes, see
// MemoryCache for how exact the order is) and, optionally, in an SQLite file on
// disk. Thread-safe. The lock covers only the memory part: lookups share it, so
// hits on many threads run side by side; lookups never wait for the disk, and a
// lookup of an address neither part holds takes no lock at all.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/core/ReadMostlyMutex.h"
#include "platform/net/DiskCache.h"
#include "platform/net/MemoryCache.h"
#include "platform/net/UrlRequest.h"
#include "platform/net/UrlResponse.h"

namespace platform::net {

class UrlCache {
public:
    // A disk capacity of 0 or no directory means no disk store. The store is opened on a
    // thread of its own; the constructor never touches the disk.
    UrlCache(std::size_t memoryCapacity, std::size_t diskCapacity, std::optional<std::filesystem::path> diskDirectory);
    virtual ~UrlCache();
    UrlCache(const UrlCache&) = delete;
    UrlCache& operator=(const UrlCache&) = delete;

    // None when not held, when the request's policy is ReloadIgnoringCache, or when stale
    // (ReturnCacheElseLoad accepts stale entries).
    virtual std::shared_ptr<const CachedUrlResponse> cachedResponseForRequest(const UrlRequest& request);
    // Whether the cache makes up its own answer for this address in place of a
    // load (a filtering cache); a plain cache refuses nothing.
    virtual bool refuses(const Url&) const { return false; }
    // GET answers only. A Cache-Control max-age makes the entry stale that many seconds later;
    // without one it stays fresh until evicted. Answers larger than an eighth of the disk
    // capacity are kept in memory only.
    virtual void storeCachedResponse(const CachedUrlResponse& cached, const UrlRequest& request);
    // Counts the clears so far. A load notes it as it begins and hands it to store, so
    // the answer of a load begun before a clear is never kept.
    using Epoch = std::uint64_t;
    Epoch epoch() const { return generation_.load(std::memory_order_acquire); }
    // The same without copying the answer: memory and disk share it. Nothing is kept
    // when the cache was cleared since `begun`.
    void store(std::shared_ptr<const CachedUrlResponse> cached, const UrlRequest& request,
               std::optional<Epoch> begun = std::nullopt);
    // Whether either part would keep an answer of this many bytes.
    bool keepsAnswersOf(std::size_t bytes) const;
    // Removes every stored answer, in memory and on disk.
    void removeAll();
    // Waits until every change so far has reached the disk store.
    void flush();

    std::size_t currentMemoryUsage() const;
    std::size_t currentDiskUsage() const;
    // How many answers each part holds (the disk part's count includes answers still on their way to the file).
    std::size_t memoryAnswerCount() const;
    std::size_t diskAnswerCount() const;
    std::size_t memoryCapacity() const { return memoryCapacity_; }
    std::size_t diskCapacity() const { return diskCapacity_; }

    // Wall-clock seconds used for freshness; tests replace it.
    using WallClock = std::function<double()>;
    void setClock(WallClock clock);

    // The process-wide cache; by default 4 MiB in memory and no disk.
    static std::shared_ptr<UrlCache> shared();
    static void setShared(std::shared_ptr<UrlCache> cache);

private:
    const std::size_t memoryCapacity_;
    const std::size_t diskCapacity_;
    mutable platform::ReadMostlyMutex mutex_;  // shared: lookups; exclusive: every change
    MemoryCache memory_;
    WallClock clock_;
    // Moves at every removeAll (under mutex_), so a read or a load racing it is not kept.
    std::atomic<Epoch> generation_{0};
    std::unique_ptr<DiskCache> disk_;  // thread-safe on its own; used outside mutex_
};

}  // namespace platform::net
