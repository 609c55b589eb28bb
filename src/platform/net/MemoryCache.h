#pragma once
// The in-memory part of the URL cache: least-recently-used entries by bytes.
// Not thread-safe; UrlCache serialises access.
#include <list>
#include <string>
#include <unordered_map>

#include "platform/net/CacheEntry.h"
#include "platform/net/KeyFilter.h"

namespace platform::net {

class MemoryCache {
public:
    MemoryCache(std::size_t capacity, KeyFilter& filter) : capacity_(capacity), filter_(&filter) {}

    // Marks the entry as most recently used.
    const CacheEntry* find(const std::string& key);
    // Keeps the entry unless it alone exceeds the capacity; evicts the oldest as needed.
    void put(const std::string& key, CacheEntry entry);
    void erase(const std::string& key);
    void clear();

    std::size_t usage() const { return usage_; }
    std::size_t capacity() const { return capacity_; }

private:
    using Order = std::list<std::string>;
    struct Slot {
        CacheEntry entry;
        Order::iterator position;
    };
    std::size_t capacity_;
    KeyFilter* filter_;
    std::size_t usage_ = 0;
    Order order_;  // front = most recently used
    std::unordered_map<std::string, Slot> slots_;
};

}  // namespace platform::net
