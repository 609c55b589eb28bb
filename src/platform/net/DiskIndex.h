#pragma once
// What the URL cache knows in memory about its disk rows: each key's cost, expiry and
// last use, the running total and the least-recently-used order. Puts, touches and
// evictions cost O(log n); nothing is ever re-totalled. Not thread-safe, except
// mayContain, which takes no lock.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/KeyFilter.h"

namespace platform::net {

class DiskIndex {
public:
    struct Row {
        std::size_t cost;
        std::int64_t used;
        std::optional<double> expiresAt;
        std::size_t hash;
    };

    explicit DiskIndex(std::size_t capacity) : capacity_(capacity) {}

    // Any thread, no lock: false only when the key is surely not held.
    bool mayContain(std::size_t hash) const { return filter_.mayContain(hash); }

    const Row* find(const std::string& key) const;
    // Records a row as most recently used; returns the keys evicted to stay within the capacity.
    std::vector<std::string> put(const std::string& key, std::size_t cost, std::optional<double> expiresAt);
    // Adds a row read back from the file with its own use stamp (rows arrive oldest first).
    void restore(const std::string& key, std::size_t cost, std::int64_t used, std::optional<double> expiresAt);
    // The new use stamp, or none when the key is not held.
    std::optional<std::int64_t> touch(const std::string& key);
    bool erase(const std::string& key);
    void clear();
    std::vector<std::string> evictToCapacity();

    std::size_t usage() const { return usage_; }
    std::size_t size() const { return rows_.size(); }

private:
    std::size_t capacity_;
    KeyFilter filter_;
    std::size_t usage_ = 0;
    std::int64_t nextUse_ = 1;
    std::unordered_map<std::string, Row> rows_;
    std::map<std::int64_t, std::string> byUse_;  // oldest first
};

}  // namespace platform::net
