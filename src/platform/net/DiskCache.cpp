/*
 * Runs the disk tier of the URL cache. A worker thread, started by the constructor, opens the
 * SQLite file, loads its rows into the index, then drains a queue of puts, removes, clears and
 * last-use marks, one transaction per batch. Caller threads change only the index, the queue and a
 * map of unwritten answers under mutex_, each waiting first until opening ends; written rows are
 * read through a second connection under readerMutex_. Any failure in opening, reading or writing
 * calls drop, which empties the shared state, so later calls find nothing and write nothing. The
 * counters queued_ and written_ let flush wait for exactly the changes asked so far.
 */
#include "platform/net/DiskCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "platform/core/Log.h"

namespace platform::net {

namespace {

constexpr const char* kFileName = "url-cache.sqlite3";
// Last-use marks written together once this many are waiting.
constexpr std::size_t kTouchBatch = 64;
// Callers wait once this many bytes of answers are queued for the file.
constexpr std::size_t kMaxQueuedBytes = 8 * 1024 * 1024;
// A batch waits this long for more changes, so a burst of stores is one transaction.
constexpr auto kBatchDelay = std::chrono::milliseconds(5);
// A batch is written without the delay once this many operations wait.
constexpr std::size_t kBatchOperations = 4096;

// A folder that is a symbolic link is not ours to use.
bool makePrivateDirectory(const std::filesystem::path& directory) {
    std::error_code error;
    // symlink_status does not follow links, so a link to a folder is not taken as a folder; mkdir
    // then fails on the existing name and the function returns false.
    if (std::filesystem::is_directory(std::filesystem::symlink_status(directory, error))) return true;
    // Errors here are ignored: the mkdir and the check below decide the result.
    std::filesystem::create_directories(directory.parent_path().empty() ? "." : directory.parent_path(), error);
    // Mode 0700 applies only when mkdir itself creates the folder.
    return ::mkdir(directory.c_str(), 0700) == 0 ||
           std::filesystem::is_directory(std::filesystem::symlink_status(directory, error));
}

// The folder with the links of the folders above it resolved: the file is then
// opened refusing any link on its way, which leaves only the folder and the file
// themselves to be checked.
std::filesystem::path withParentResolved(const std::filesystem::path& directory) {
    std::error_code error;
    const auto parent = std::filesystem::weakly_canonical(std::filesystem::absolute(directory).parent_path(), error);
    // On an error the path is kept as given.
    return error ? directory : parent / directory.filename();
}

// Only our own file holds rows: where there is nothing yet, no lookup needs to wait
// for the store to be created.
bool mayHoldRows(const std::filesystem::path& file) {
    std::error_code error;
    // Any entry at that name, even a link, counts, so lookups wait for opening rather than miss
    // rows.
    return std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::not_found;
}

}  // namespace

DiskCache::DiskCache(std::filesystem::path directory, std::size_t capacity)
    : directory_(withParentResolved(directory)),
      file_(directory_ / kFileName),
      capacity_(capacity),
      opening_(mayHoldRows(file_)),
      index_(capacity) {
    // The thread starts in the body, after every member it reads is built.
    worker_ = std::thread([this] { work(); });
}

DiskCache::~DiskCache() {
    {
        std::lock_guard lock(mutex_);
        // Set under mutex_ so the worker's wait sees it; the worker queues pending marks and
        // writes what is queued before it returns, and the reader is closed only after the join.
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
    std::lock_guard lock(readerMutex_);
    reader_.reset();
}

void DiskCache::waitUntilOpened(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [this] { return state_ != State::Opening; });
}

std::optional<CacheEntry> DiskCache::find(const std::string& key) {
    {
        std::unique_lock lock(mutex_);
        waitUntilOpened(lock);
        // Keys the index does not hold return here and never reach SQLite.
        if (state_ != State::Open || !index_.find(key)) return std::nullopt;
        const auto used = index_.touch(key);
        // Only the latest stamp per key waits; 64 distinct keys are then queued together.
        touches_[key] = *used;
        if (touches_.size() >= kTouchBatch) queueTouches();
        // A queued answer is served from memory, as the file may not hold it yet.
        if (const auto found = unwritten_.find(key); found != unwritten_.end()) return found->second;
    }
    std::string error;
    std::optional<CacheEntry> entry;
    {
        std::lock_guard lock(readerMutex_);
        // dropped_ is atomic, so it is read here without mutex_.
        if (dropped_) {
            reader_.reset();
            return std::nullopt;
        }
        // The reader connection is opened on first use, without creating the file.
        if (!reader_) reader_ = SqliteStore::open(file_, false, error);
        if (reader_) entry = reader_->read(key, error);
    }
    // A failed open or read drops the whole store, not just this key.
    if (!error.empty()) drop(error);
    return entry;
}

void DiskCache::put(const std::string& key, const CacheEntry& entry, std::uint64_t generation) {
    // An answer too large for the file also removes an older row under the key, so the old answer
    // is not served; with a capacity of 80 MB the limit is 10 MB.
    if (entry.cost > maxEntryCost()) {
        erase(key);
        return;
    }
    std::unique_lock lock(mutex_);
    waitUntilOpened(lock);
    // Back-pressure: callers wait while more than 8 MiB of answers are queued, until the writer
    // frees some or the store is dropped.
    changed_.wait(lock, [this] { return queuedBytes_ <= kMaxQueuedBytes || state_ != State::Open; });
    // Checked after the waits, since a clear may arrive meanwhile.
    if (state_ != State::Open || generation < generation_) return;
    for (auto& evicted : index_.put(key, entry.cost, entry.expiresAt)) enqueue({DiskOperation::Remove, std::move(evicted)});
    // The find is never null: the cost is at most an eighth of the capacity, and eviction takes
    // the oldest rows first, so it stops before reaching the newest row.
    enqueue({DiskOperation::Put, key, entry, index_.find(key)->used});
}

void DiskCache::erase(const std::string& key) {
    std::unique_lock lock(mutex_);
    waitUntilOpened(lock);
    if (state_ != State::Open || !index_.erase(key)) return;
    enqueue({DiskOperation::Remove, key});
}

void DiskCache::clear(std::uint64_t generation) {
    std::unique_lock lock(mutex_);
    waitUntilOpened(lock);
    // The generation is recorded even when the store is not open.
    generation_ = std::max(generation_, generation);
    if (state_ != State::Open) return;
    index_.clear();
    // Pending marks are dropped so none is written after the Clear.
    touches_.clear();
    enqueue({DiskOperation::Clear, {}});
}

void DiskCache::flush() {
    std::unique_lock lock(mutex_);
    waitUntilOpened(lock);
    // Pending marks are queued first so the target includes them.
    queueTouches();
    // written_ reaches target once the writer has applied every operation queued so far; urgent_
    // cuts the batch delay.
    const auto target = queued_;
    urgent_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return written_ >= target || state_ != State::Open; });
}

std::size_t DiskCache::usage() {
    std::unique_lock lock(mutex_);
    waitUntilOpened(lock);
    return index_.usage();
}

std::size_t DiskCache::count() {
    std::unique_lock lock(mutex_);
    waitUntilOpened(lock);
    return index_.size();
}

bool DiskCache::usable() {
    std::unique_lock lock(mutex_);
    waitUntilOpened(lock);
    return state_ == State::Open;
}

void DiskCache::enqueue(DiskOperation operation) {
    switch (operation.kind) {
        case DiskOperation::Put:
            // A Put or Remove makes any pending mark for that key pointless.
            touches_.erase(operation.key);
            // queuedBytes_ counts only Put costs; the worker subtracts them once they are written.
            queuedBytes_ += operation.entry.cost;
            unwritten_.insert_or_assign(operation.key, operation.entry);
            break;
        case DiskOperation::Remove:
            touches_.erase(operation.key);
            unwritten_.erase(operation.key);
            break;
        case DiskOperation::Clear:
            unwritten_.clear();
            break;
        case DiskOperation::Touch:
            break;
    }
    queue_.push_back(std::move(operation));
    ++queued_;
    // The writer needs waking only for a first change or a full batch; waking it for
    // every change costs more than the change.
    if (queue_.size() == 1 || queue_.size() == kBatchOperations || queuedBytes_ >= kMaxQueuedBytes / 2)
        changed_.notify_all();
}

void DiskCache::queueTouches() {
    // Moving the map out and clearing it leaves touches_ surely empty, so each mark is queued
    // once.
    auto touches = std::move(touches_);
    touches_.clear();
    for (auto& [key, used] : touches) enqueue({DiskOperation::Touch, key, {}, used});
}

std::unique_ptr<SqliteStore> DiskCache::openFile(std::vector<StoredRow>& rows, std::string& error) {
    if (!makePrivateDirectory(directory_)) {
        error = "cannot create " + directory_.string() + " or it is no folder";
        return nullptr;
    }
    auto store = SqliteStore::open(file_, true, error);
    if (!store) return nullptr;
    struct stat info{};
    if (::stat(file_.c_str(), &info) != 0) {
        error = "the file vanished";
        return nullptr;
    }
    // The device and inode let fileIsStillOurs notice the file being removed or replaced at the
    // same path.
    device_ = info.st_dev;
    inode_ = info.st_ino;
    // Rows are collected here, without mutex_, and restored into the index by the worker under the
    // lock.
    if (!store->forEachRow([&rows](StoredRow row) { rows.push_back(std::move(row)); }, error)) return nullptr;
    return store;
}

bool DiskCache::fileIsStillOurs() const {
    struct stat info{};
    // A deleted file, or another file at the path, fails this check.
    return ::stat(file_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
}

void DiskCache::drop(const std::string& reason) {
    {
        std::lock_guard lock(mutex_);
        // A store is dropped only once, so only one line is logged.
        if (state_ == State::Dropped) return;
        state_ = State::Dropped;
        dropped_ = true;
        // With opening_ false and the index empty, mayContain answers false for every key from now
        // on.
        opening_ = false;
        index_.clear();
        queue_.clear();
        touches_.clear();
        unwritten_.clear();
        queuedBytes_ = 0;
    }
    // Wakes callers blocked in waitUntilOpened, put and flush; all of them check state_.
    changed_.notify_all();
    platform::log("url cache: disk store " + file_.string() + " unusable (" + reason + "); answers are kept in memory only");
}

void DiskCache::work() {
    std::vector<StoredRow> rows;
    std::string error;
    auto store = openFile(rows, error);
    if (!store) {
        drop(error);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Restoring the stamps from the file keeps the least-recently-used order across runs.
        for (auto& row : rows) index_.restore(row.key, row.cost, row.used, row.expiresAt);
        // A smaller capacity than the file was written with trims it at once.
        for (auto& evicted : index_.evictToCapacity()) enqueue({DiskOperation::Remove, std::move(evicted)});
        state_ = State::Open;
        opening_ = false;
    }
    rows.clear();
    changed_.notify_all();

    std::unique_lock lock(mutex_);
    for (;;) {
        // The first wait is for any change; the second gathers more for up to kBatchDelay unless a
        // caller is waiting or the batch or byte limit is reached.
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty() || state_ != State::Open; });
        changed_.wait_for(lock, kBatchDelay, [this] {
            return stopping_ || urgent_ || state_ != State::Open || queue_.size() >= kBatchOperations ||
                   queuedBytes_ >= kMaxQueuedBytes / 2;
        });
        urgent_ = false;
        if (state_ != State::Open) return;
        // On stop, pending marks go into the final batch; with nothing queued the worker returns.
        if (stopping_) queueTouches();
        if (queue_.empty()) return;
        auto batch = std::move(queue_);
        queue_.clear();
        // The file is written without mutex_, so callers keep queueing meanwhile.
        lock.unlock();

        error.clear();
        // The comma expression records the reason and yields false.
        const bool ok = fileIsStillOurs() ? store->apply(batch, error) : (error = "the file was removed", false);
        if (!ok) {
            store.reset();
            drop(error);
            return;
        }
        lock.lock();
        // A reader error may have dropped the store during the write.
        if (state_ != State::Open) return;
        written_ += batch.size();
        for (const auto& operation : batch) {
            if (operation.kind != DiskOperation::Put) continue;
            // Freeing the written bytes releases callers blocked in put.
            queuedBytes_ -= operation.entry.cost;
            const auto found = unwritten_.find(operation.key);
            // The unwritten answer is removed only if it is the one just written; a newer put of
            // the same key queued meanwhile stays served from memory.
            if (found != unwritten_.end() && found->second.value == operation.entry.value) unwritten_.erase(found);
        }
        changed_.notify_all();
    }
}

}  // namespace platform::net
