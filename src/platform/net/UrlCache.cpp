#include "platform/net/UrlCache.h"

#include <chrono>

#include "platform/net/CacheControl.h"

namespace platform::net {

namespace {

std::optional<std::string> keyFor(const UrlRequest& request) {
    if (!equalsIgnoreCase(request.method, "GET")) return std::nullopt;
    return "GET " + request.url.absoluteString();
}

double systemSeconds() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::mutex gSharedMutex;
std::shared_ptr<UrlCache> gShared;

}  // namespace

UrlCache::UrlCache(std::size_t memoryCapacity, std::size_t diskCapacity,
                   std::optional<std::filesystem::path> diskDirectory)
    : memoryCapacity_(memoryCapacity), diskCapacity_(diskCapacity), memory_(memoryCapacity), clock_(systemSeconds) {
    if (diskCapacity > 0 && diskDirectory) disk_ = DiskCache::open(*diskDirectory, diskCapacity);
}

UrlCache::~UrlCache() = default;

std::shared_ptr<const CachedUrlResponse> UrlCache::cachedResponseForRequest(const UrlRequest& request) {
    if (request.cachePolicy == CachePolicy::ReloadIgnoringCache) return nullptr;
    const auto key = keyFor(request);
    if (!key) return nullptr;

    // ReturnCacheElseLoad takes an entry whatever its age; stale ones are dropped otherwise.
    const bool anyAge = request.cachePolicy == CachePolicy::ReturnCacheElseLoad;
    std::lock_guard lock(mutex_);
    const double current = now();
    if (const auto* entry = memory_.find(*key)) {
        if (anyAge || !entry->isStale(current)) return entry->value;
        memory_.erase(*key);
        if (disk_) disk_->erase(*key);
        return nullptr;
    }
    if (!disk_) return nullptr;
    auto entry = disk_->find(*key);
    if (!entry) return nullptr;
    if (!anyAge && entry->isStale(current)) {
        disk_->erase(*key);
        return nullptr;
    }
    auto value = entry->value;
    memory_.put(*key, std::move(*entry));
    return value;
}

void UrlCache::storeCachedResponse(const CachedUrlResponse& cached, const UrlRequest& request) {
    if (cached.storagePolicy == CachedUrlResponse::NotAllowed) return;
    const auto key = keyFor(request);
    if (!key) return;
    const auto control = CacheControl::fromHeaders(cached.response.headers);
    if (control.noStore || (control.maxAge && *control.maxAge <= 0)) return;

    std::lock_guard lock(mutex_);
    CacheEntry entry{std::make_shared<const CachedUrlResponse>(cached), std::nullopt, costOf(cached)};
    if (control.maxAge) entry.expiresAt = now() + static_cast<double>(*control.maxAge);
    if (disk_) {
        if (cached.storagePolicy == CachedUrlResponse::Allowed) disk_->put(*key, entry);
        else disk_->erase(*key);
    }
    memory_.put(*key, std::move(entry));
}

void UrlCache::removeAll() {
    std::lock_guard lock(mutex_);
    memory_.clear();
    if (disk_) disk_->clear();
}

std::size_t UrlCache::currentMemoryUsage() const {
    std::lock_guard lock(mutex_);
    return memory_.usage();
}

std::size_t UrlCache::currentDiskUsage() const {
    std::lock_guard lock(mutex_);
    return disk_ ? disk_->usage() : 0;
}

void UrlCache::setClock(WallClock clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

double UrlCache::now() const { return clock_(); }

std::shared_ptr<UrlCache> UrlCache::shared() {
    std::lock_guard lock(gSharedMutex);
    if (!gShared) gShared = std::make_shared<UrlCache>(4 * 1024 * 1024, 0, std::nullopt);
    return gShared;
}

void UrlCache::setShared(std::shared_ptr<UrlCache> cache) {
    std::lock_guard lock(gSharedMutex);
    gShared = std::move(cache);
}

}  // namespace platform::net
