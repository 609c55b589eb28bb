#include "platform/net/MemoryCache.h"

namespace platform::net {

std::size_t costOf(const CachedUrlResponse& cached) {
    std::size_t cost = cached.data.size() + cached.response.url.absoluteString().size() + cached.response.mimeType.size();
    for (const auto& [name, value] : cached.response.headers) cost += name.size() + value.size();
    return cost;
}

std::shared_ptr<const CachedUrlResponse> MemoryCache::handleOf(const Slot& slot) {
    auto* handles = slot.handles.load(std::memory_order_acquire);
    if (!handles) {
        auto made = std::make_unique<Handles>();
        if (slot.handles.compare_exchange_strong(handles, made.get(), std::memory_order_acq_rel)) handles = made.release();
    }
    auto& handle = (*handles)[ReadMostlyMutex::threadStripe()];
    if (!handle) {
        // A count of this stripe's own that keeps the shared answer alive, on a cache
        // line of its own: counts of different stripes never share one.
        struct alignas(64) Anchor {
            std::shared_ptr<const CachedUrlResponse> keep;
        };
        const auto anchor = std::make_shared<const Anchor>(Anchor{slot.entry.value});
        handle = std::shared_ptr<const CachedUrlResponse>(anchor, anchor->keep.get());
    }
    return handle;
}

std::optional<CacheEntry> MemoryCache::find(const std::string& key) const {
    const auto found = slots_.find(key);
    if (found == slots_.end()) return std::nullopt;
    const Slot& slot = found->second;
    // Written only when it changes: a hot entry's line stays shared between threads.
    const auto now = stores_.load(std::memory_order_relaxed);
    if (slot.used.load(std::memory_order_relaxed) != now) slot.used.store(now, std::memory_order_relaxed);
    return CacheEntry{handleOf(slot), slot.entry.expiresAt, slot.entry.cost};
}

void MemoryCache::eraseHolding(const std::string& key, const CachedUrlResponse* value) {
    const auto found = slots_.find(key);
    if (found != slots_.end() && found->second.entry.value.get() == value) erase(key);
}

void MemoryCache::evictFor(std::size_t cost) {
    while (usage_ + cost > capacity_ && !order_.empty()) {
        const auto oldest = order_.begin();
        Slot& slot = *oldest->second;
        const auto used = slot.used.load(std::memory_order_relaxed);
        if (used != oldest->first) {
            // Used since it was placed: file it under its last use and look again.
            auto node = order_.extract(oldest);
            node.key() = used;
            slot.position = order_.insert(std::move(node));
            continue;
        }
        erase(*slot.key);
    }
}

void MemoryCache::put(const std::string& key, CacheEntry entry) {
    erase(key);
    if (entry.cost > capacity_) return;
    evictFor(entry.cost);
    const auto used = stores_.load(std::memory_order_relaxed);
    // Later uses carry a larger mark than this store.
    stores_.store(used + 1, std::memory_order_relaxed);
    const auto hash = KeyFilter::hash(key);
    const auto cost = entry.cost;
    const auto placed = slots_.try_emplace(key, std::move(entry), hash, used).first;
    Slot& slot = placed->second;
    slot.key = &placed->first;
    slot.position = order_.emplace(used, &slot);
    usage_ += cost;
    filter_.add(hash, slots_.size(), [this](const auto& visit) {
        for (const auto& held : slots_) visit(held.second.hash);
    });
}

void MemoryCache::erase(const std::string& key) {
    const auto found = slots_.find(key);
    if (found == slots_.end()) return;
    filter_.remove(found->second.hash);
    usage_ -= found->second.entry.cost;
    order_.erase(found->second.position);
    slots_.erase(found);  // last: `key` may be the entry's own key
}

void MemoryCache::clear() {
    filter_.clear();
    order_.clear();
    slots_.clear();
    usage_ = 0;
}

}  // namespace platform::net
