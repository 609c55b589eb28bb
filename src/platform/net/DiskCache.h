#pragma once
// The on-disk part of the URL cache: one SQLite database file in a directory,
// least-recently-used rows evicted past the capacity. Not thread-safe; UrlCache
// serialises access.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/CacheEntry.h"

struct sqlite3;

namespace platform::net {

class DiskCache {
    struct Token {
        explicit Token() = default;
    };

public:
    // Creates the directory (mode 0700) when missing; nullptr when the store cannot be opened.
    static std::unique_ptr<DiskCache> open(const std::filesystem::path& directory, std::size_t capacity);

    // Only open() can make the token.
    DiskCache(Token, sqlite3* db, std::size_t capacity) : db_(db), capacity_(capacity) {}
    ~DiskCache();
    DiskCache(const DiskCache&) = delete;
    DiskCache& operator=(const DiskCache&) = delete;

    // Marks the row as most recently used.
    std::optional<CacheEntry> find(const std::string& key);
    void put(const std::string& key, const CacheEntry& entry);
    void erase(const std::string& key);
    void clear();

    std::size_t usage() const { return usage_; }

private:
    bool execute(const char* sql);
    void evictToCapacity();
    void refreshUsage();

    sqlite3* db_;
    std::size_t capacity_;
    std::size_t usage_ = 0;
    std::int64_t nextUse_ = 1;
};

}  // namespace platform::net
