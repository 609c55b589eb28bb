#include "platform/net/MemoryCache.h"

namespace platform::net {

std::size_t costOf(const CachedUrlResponse& cached) {
    std::size_t cost = cached.data.size() + cached.response.url.absoluteString().size() + cached.response.mimeType.size();
    for (const auto& [name, value] : cached.response.headers) cost += name.size() + value.size();
    return cost;
}

const CacheEntry* MemoryCache::find(const std::string& key) {
    const auto found = slots_.find(key);
    if (found == slots_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->second.position);
    return &found->second.entry;
}

void MemoryCache::put(const std::string& key, CacheEntry entry) {
    erase(key);
    if (entry.cost > capacity_) return;
    while (usage_ + entry.cost > capacity_ && !order_.empty()) erase(order_.back());
    order_.push_front(key);
    usage_ += entry.cost;
    slots_.emplace(key, Slot{std::move(entry), order_.begin()});
    filter_->add(key);
}

void MemoryCache::erase(const std::string& key) {
    const auto found = slots_.find(key);
    if (found == slots_.end()) return;
    filter_->remove(key);  // first: `key` may be the list's own copy, erased below
    usage_ -= found->second.entry.cost;
    order_.erase(found->second.position);
    slots_.erase(found);
}

void MemoryCache::clear() {
    for (const auto& key : order_) filter_->remove(key);
    slots_.clear();
    order_.clear();
    usage_ = 0;
}

}  // namespace platform::net
