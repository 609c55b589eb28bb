/*
 * Answers GET lookups from an in-memory store guarded by mutex_ and, when one is set up, a
 * DiskCache used outside that lock. A lookup probes both key filters first, then memory under a
 * shared lock, then the disk, copying a disk hit back into memory; a stale hit is erased from both
 * parts. A store goes to memory under the exclusive lock, then to the disk unless the answer is
 * memory-only. generation_ ties these steps together: removeAll bumps it, and a disk promotion or
 * a store whose noted generation no longer matches is dropped.
 */
#include "platform/net/UrlCache.h"

#include <chrono>
#include <shared_mutex>

#include "platform/net/CacheControl.h"

namespace platform::net {

namespace {

bool isGet(const UrlRequest& request) { return equalsIgnoreCase(request.method, "GET"); }

double systemSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::mutex gSharedMutex;
std::shared_ptr<UrlCache> gShared;

}  // namespace

UrlCache::UrlCache(std::size_t memoryCapacity, std::size_t diskCapacity,
                   std::optional<std::filesystem::path> diskDirectory)
    : memoryCapacity_(memoryCapacity),
      diskCapacity_(diskCapacity),
      memory_(memoryCapacity),
      clock_(systemSeconds) {
    // Both conditions are needed for a disk part; otherwise disk_ stays null and every disk step
    // below is skipped.
    if (diskCapacity > 0 && diskDirectory) disk_ = std::make_unique<DiskCache>(*diskDirectory, diskCapacity);
}

UrlCache::~UrlCache() = default;

std::shared_ptr<const CachedUrlResponse> UrlCache::cachedResponseForRequest(const UrlRequest& request) {
    if (request.cachePolicy == CachePolicy::ReloadIgnoringCache || !isGet(request)) return nullptr;
    const std::string& key = request.url.absoluteString();
    const auto hash = KeyFilter::hash(key);
    const bool inMemory = memory_.mayContain(hash);
    // A miss in both filters returns here, before any lock is taken.
    if (!inMemory && !(disk_ && disk_->mayContain(hash))) return nullptr;

    // ReturnCacheElseLoad takes an entry whatever its age; stale ones are dropped otherwise.
    const bool anyAge = request.cachePolicy == CachePolicy::ReturnCacheElseLoad;
    double current;
    Epoch generation;
    std::shared_ptr<const CachedUrlResponse> stale;
    {
        // current and generation are read once, so the disk path below judges freshness by the
        // same instant and can tell whether a removeAll ran since.
        std::shared_lock lock(mutex_);
        current = clock_();
        generation = generation_.load(std::memory_order_relaxed);
        if (auto entry = inMemory ? memory_.find(key) : std::nullopt) {
            // entry is a local optional, so moving its value out leaves the cached entry in place.
            if (anyAge || !entry->isStale(current)) return std::move(entry->value);
            stale = std::move(entry->value);
        }
    }
    if (stale) {
        {
            std::lock_guard lock(mutex_);
            // Passing the stale pointer ties the erase to that answer, not to whatever the key
            // holds after the shared lock was dropped.
            memory_.eraseHolding(key, stale.get());
        }
        // A stale memory hit also clears the disk copy, and the disk is not consulted for this
        // lookup.
        if (disk_) disk_->erase(key);
        return nullptr;
    }
    if (!disk_ || !disk_->mayContain(hash)) return nullptr;
    auto entry = disk_->find(key);
    if (!entry) return nullptr;
    if (!anyAge && entry->isStale(current)) {
        disk_->erase(key);
        return nullptr;
    }
    // The pointer is copied before the entry moves into memory, so the caller and memory share one
    // answer.
    auto value = entry->value;
    std::lock_guard lock(mutex_);
    // If removeAll ran after the generation was read, the disk answer is still returned but not
    // copied into the cleared memory.
    if (generation == generation_.load(std::memory_order_relaxed)) memory_.put(key, std::move(*entry));
    return value;
}

void UrlCache::storeCachedResponse(const CachedUrlResponse& cached, const UrlRequest& request) {
    if (cached.storagePolicy == CachedUrlResponse::NotAllowed || !isGet(request)) return;
    store(std::make_shared<const CachedUrlResponse>(cached), request);
}

void UrlCache::store(std::shared_ptr<const CachedUrlResponse> cached, const UrlRequest& request,
                     std::optional<Epoch> begun) {
    if (!cached || cached->storagePolicy == CachedUrlResponse::NotAllowed || !isGet(request)) return;
    const auto control = CacheControl::fromHeaders(cached->response.headers);
    // no-store, or a max-age of zero or less, keeps nothing in either part.
    if (control.noStore || (control.maxAge && *control.maxAge <= 0)) return;

    const std::string& key = request.url.absoluteString();
    const bool toDisk = cached->storagePolicy == CachedUrlResponse::Allowed;
    CacheEntry entry{std::move(cached), std::nullopt, 0};
    entry.cost = costOf(*entry.value);
    Epoch generation;
    {
        std::lock_guard lock(mutex_);
        generation = generation_.load(std::memory_order_relaxed);
        // A load begun before a clear carries an older epoch and is not kept.
        if (begun && *begun != generation) return;
        // With a clock of 1000 and max-age=60, expiresAt is 1060; without max-age it stays empty.
        if (control.maxAge) entry.expiresAt = clock_() + static_cast<double>(*control.maxAge);
        memory_.put(key, entry);
    }
    if (!disk_) return;
    // A memory-only answer erases the disk copy, so an older disk answer cannot come back once the
    // memory one is evicted.
    if (toDisk) disk_->put(key, entry, generation);
    else disk_->erase(key);
}

bool UrlCache::keepsAnswersOf(std::size_t bytes) const {
    // With 4 MiB of memory, a 5 MiB answer is kept only if the disk part accepts entries of that
    // cost.
    return bytes <= memoryCapacity_ || (disk_ && bytes <= disk_->maxEntryCost());
}

void UrlCache::removeAll() {
    Epoch generation;
    {
        std::lock_guard lock(mutex_);
        memory_.clear();
        // fetch_add returns the old value, so adding 1 gives the new generation that the disk
        // clear, run outside the lock, receives.
        generation = generation_.fetch_add(1, std::memory_order_acq_rel) + 1;
    }
    if (disk_) disk_->clear(generation);
}

void UrlCache::flush() {
    if (disk_) disk_->flush();
}

std::size_t UrlCache::currentMemoryUsage() const {
    std::shared_lock lock(mutex_);
    return memory_.usage();
}

std::size_t UrlCache::currentDiskUsage() const { return disk_ ? disk_->usage() : 0; }

std::size_t UrlCache::memoryAnswerCount() const {
    std::shared_lock lock(mutex_);
    return memory_.count();
}

std::size_t UrlCache::diskAnswerCount() const { return disk_ ? disk_->count() : 0; }

void UrlCache::setClock(WallClock clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

std::shared_ptr<UrlCache> UrlCache::shared() {
    std::lock_guard lock(gSharedMutex);
    // Created on first call; setShared may replace it, and holders of the old pointer keep that
    // cache alive.
    if (!gShared) gShared = std::make_shared<UrlCache>(4 * 1024 * 1024, 0, std::nullopt);
    return gShared;
}

void UrlCache::setShared(std::shared_ptr<UrlCache> cache) {
    std::lock_guard lock(gSharedMutex);
    gShared = std::move(cache);
}

}  // namespace platform::net
