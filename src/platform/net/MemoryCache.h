#pragma once
// The in-memory part of the URL cache, kept within a capacity in bytes by evicting
// the least recently used entries. A use is marked with the count of stores made
// so far, so uses with no store between them count as simultaneous: eviction never
// drops an entry whose last use came after a store that followed the last use of an
// entry it keeps. The mark is one relaxed atomic write (none when unchanged), and
// an answer found is handed out through a reference count of the finding thread's
// lock stripe, so lookups on many threads at once, of one entry or many, share no
// written cache line. find runs under a shared lock of a ReadMostlyMutex; every
// other member needs the exclusive lock (UrlCache holds both).
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/core/ReadMostlyMutex.h"
#include "platform/net/CacheEntry.h"
#include "platform/net/KeyFilter.h"

namespace platform::net {

class MemoryCache {
public:
    explicit MemoryCache(std::size_t capacity) : capacity_(capacity) {}

    // Lock-free: false only when the key is surely not held.
    bool mayContain(std::size_t hash) const { return filter_.mayContain(hash); }
    // Shared lock, in the calling thread's stripe. Marks the entry as used now.
    std::optional<CacheEntry> find(const std::string& key) const;
    // Exclusive lock for the rest.
    // Keeps the entry unless it alone exceeds the capacity; evicts the least recently used as needed.
    void put(const std::string& key, CacheEntry entry);
    void erase(const std::string& key);
    // Erases the entry only while it still holds `value`.
    void eraseHolding(const std::string& key, const CachedUrlResponse* value);
    void clear();
    // Without marking a use.
    bool contains(const std::string& key) const { return slots_.contains(key); }

    std::size_t usage() const { return usage_; }
    std::size_t count() const { return slots_.size(); }
    std::size_t capacity() const { return capacity_; }

private:
    struct Slot;
    // Entries by the use mark they had when last placed here; an entry used since then
    // moves up only when eviction reaches it.
    using Order = std::multimap<std::uint64_t, Slot*>;
    // One reference to the answer per lock stripe, each with a count of its own;
    // element i is made and read only under stripe i's shared lock.
    using Handles = std::array<std::shared_ptr<const CachedUrlResponse>, ReadMostlyMutex::kStripes>;
    struct Slot {
        Slot(CacheEntry entry, std::size_t hash, std::uint64_t used) : entry(std::move(entry)), hash(hash), used(used) {}
        ~Slot() { delete handles.load(std::memory_order_acquire); }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        CacheEntry entry;
        const std::size_t hash;
        mutable std::atomic<std::uint64_t> used;
        mutable std::atomic<Handles*> handles{nullptr};  // made by the first lookup; owned
        Order::iterator position;
        const std::string* key = nullptr;
    };
    static std::shared_ptr<const CachedUrlResponse> handleOf(const Slot& slot);

    void evictFor(std::size_t cost);

    const std::size_t capacity_;
    std::size_t usage_ = 0;
    std::atomic<std::uint64_t> stores_{0};  // the use mark: stores so far
    std::unordered_map<std::string, Slot> slots_;
    Order order_;
    KeyFilter filter_;
};

}  // namespace platform::net
