/*
 * Keeps rows_ by key and byUse_ by use stamp in step, with usage_ as the running sum of costs and
 * a KeyFilter over the key hashes. Every insertion goes through restore and every removal through
 * erase, so the maps, the total and the filter always change together.
 */
#include "platform/net/DiskIndex.h"

namespace platform::net {

const DiskIndex::Row* DiskIndex::find(const std::string& key) const {
    const auto found = rows_.find(key);
    return found == rows_.end() ? nullptr : &found->second;
}

std::vector<std::string> DiskIndex::put(const std::string& key, std::size_t cost, std::optional<double> expiresAt) {
    erase(key);
    // The stamp nextUse_ makes the row the newest.
    restore(key, cost, nextUse_, expiresAt);
    return evictToCapacity();
}

void DiskIndex::restore(const std::string& key, std::size_t cost, std::int64_t used, std::optional<double> expiresAt) {
    erase(key);
    const auto hash = KeyFilter::hash(key);
    rows_.emplace(key, Row{cost, used, expiresAt, hash});
    byUse_.emplace(used, key);
    usage_ += cost;
    // nextUse_ stays above every stamp seen: after a row with stamp 41 is restored, the next stamp
    // is 42.
    if (used >= nextUse_) nextUse_ = used + 1;
    filter_.add(hash, rows_.size(), [this](const auto& visit) {
        for (const auto& held : rows_) visit(held.second.hash);
    });
}

std::optional<std::int64_t> DiskIndex::touch(const std::string& key) {
    const auto found = rows_.find(key);
    if (found == rows_.end()) return std::nullopt;
    // The node is moved to its new stamp without copying the key string.
    auto node = byUse_.extract(found->second.used);
    found->second.used = nextUse_++;
    node.key() = found->second.used;
    byUse_.insert(std::move(node));
    return found->second.used;
}

bool DiskIndex::erase(const std::string& key) {
    const auto found = rows_.find(key);
    if (found == rows_.end()) return false;
    usage_ -= found->second.cost;
    filter_.remove(found->second.hash);
    byUse_.erase(found->second.used);
    rows_.erase(found);
    return true;
}

void DiskIndex::clear() {
    filter_.clear();
    rows_.clear();
    byUse_.clear();
    usage_ = 0;
}

std::vector<std::string> DiskIndex::evictToCapacity() {
    std::vector<std::string> evicted;
    while (usage_ > capacity_ && !byUse_.empty()) {
        // The smallest stamp is the least recently used row.
        evicted.push_back(byUse_.begin()->second);
        erase(evicted.back());
    }
    return evicted;
}

}  // namespace platform::net
