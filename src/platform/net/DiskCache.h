#pragma once
// The on-disk part of the URL cache: one SQLite file in a directory, kept within a
// capacity by evicting the least recently used rows. The store is opened, and every
// write is made, on a thread of its own: callers change only the in-memory index and
// a queue, and queued writes go to the file in one transaction per batch. Lookups of
// keys the index does not hold never reach SQLite. A store that cannot be used (not a
// database, read-only, removed while running) is dropped with one log line and the
// cache goes on in memory. Thread-safe.
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/net/CacheEntry.h"
#include "platform/net/DiskIndex.h"
#include "platform/net/SqliteStore.h"

namespace platform::net {

class DiskCache {
public:
    // Starts opening (creating the directory with mode 0700 when missing) at once, off the caller's thread.
    DiskCache(std::filesystem::path directory, std::size_t capacity);
    // Writes what is queued, then closes.
    ~DiskCache();
    DiskCache(const DiskCache&) = delete;
    DiskCache& operator=(const DiskCache&) = delete;

    // Answers above this cost stay out of the file.
    std::size_t maxEntryCost() const { return capacity_ / 8; }

    // Marks the row as most recently used; the mark reaches the file with a later batch.
    std::optional<CacheEntry> find(const std::string& key);
    // `generation` is the owner's count of clears when the answer was taken: an answer
    // from before the last clear is not written.
    void put(const std::string& key, const CacheEntry& entry, std::uint64_t generation);
    void erase(const std::string& key);
    // Removes every row; puts of a generation before `generation` are ignored from now on.
    void clear(std::uint64_t generation);
    // Waits until everything asked so far is in the file, or the store was dropped.
    void flush();

    std::size_t usage();
    std::size_t count();
    // False once the store was dropped (or could not be opened).
    bool usable();
    // Any thread, no lock: false only when the key is surely not held. Until the file's
    // rows are known, every key may be held; with no file yet (a first start), none is.
    bool mayContain(std::size_t hash) const { return opening_.load(std::memory_order_acquire) || index_.mayContain(hash); }

private:
    enum class State { Opening, Open, Dropped };

    void work();
    std::unique_ptr<SqliteStore> openFile(std::vector<StoredRow>& rows, std::string& error);
    bool fileIsStillOurs() const;
    void drop(const std::string& reason);
    // The callers hold mutex_.
    void waitUntilOpened(std::unique_lock<std::mutex>& lock);
    void enqueue(DiskOperation operation);
    void queueTouches();

    const std::filesystem::path directory_;
    const std::filesystem::path file_;
    const std::size_t capacity_;

    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Opening;
    std::atomic<bool> dropped_{false};
    std::atomic<bool> opening_;  // rows may be held but are not known yet; read without mutex_
    bool stopping_ = false;
    bool urgent_ = false;
    std::uint64_t generation_ = 0;  // of the last clear  // someone waits for the file: write without gathering more
    DiskIndex index_;
    std::vector<DiskOperation> queue_;
    std::unordered_map<std::string, std::int64_t> touches_;  // last-use marks not yet queued
    std::unordered_map<std::string, CacheEntry> unwritten_;   // queued answers, served until written
    std::size_t queuedBytes_ = 0;
    std::uint64_t queued_ = 0;
    std::uint64_t written_ = 0;

    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::mutex readerMutex_;
    std::unique_ptr<SqliteStore> reader_;  // a second connection, so reads never wait for a batch
    std::thread worker_;
};

}  // namespace platform::net
