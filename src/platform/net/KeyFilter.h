#pragma once
// Counts, per hash slot, the keys one part of a cache holds, so a lookup for a key
// it surely does not hold answers without a lock. The table grows with the keys
// held (kSlotsPerKey slots each), so about one lookup in kSlotsPerKey of a missing
// key finds its slot taken. Writers (add, remove, clear, rebuild) are serialised by
// the owner's lock; readers may look at any time. Counts are one byte: a count that
// reaches its limit stays there until the next rebuild, which only makes lookups
// of that slot go to the owner, never miss a key.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace platform::net {

class KeyFilter {
public:
    static constexpr std::size_t kSlotsPerKey = 32;

    KeyFilter();
    KeyFilter(const KeyFilter&) = delete;
    KeyFilter& operator=(const KeyFilter&) = delete;

    static std::size_t hash(std::string_view key) { return std::hash<std::string_view>{}(key); }

    // False only when no held key has this hash's slot.
    bool mayContain(std::size_t hash) const {
        const Table* table = current_.load(std::memory_order_acquire);
        return table->counts[hash & table->mask].load(std::memory_order_acquire) != 0;
    }

    // Writers. `held` is the owner's number of keys after the change; when the table
    // is too small for it, the owner is asked for every key's hash to fill a larger one.
    using EachHash = std::function<void(const std::function<void(std::size_t)>&)>;
    void add(std::size_t hash, std::size_t held, const EachHash& everyHeld);
    void remove(std::size_t hash);
    void clear();

    std::size_t slots() const { return current_.load(std::memory_order_relaxed)->mask + 1; }

private:
    struct Table {
        explicit Table(std::size_t slots);
        const std::size_t mask;
        const std::unique_ptr<std::atomic<std::uint8_t>[]> counts;
    };
    static void increment(std::atomic<std::uint8_t>& count);

    std::atomic<const Table*> current_;
    // Every table made so far: a reader may still look at an older one. They double
    // in size, so the older ones together are smaller than the current one.
    std::vector<std::unique_ptr<Table>> tables_;
};

}  // namespace platform::net
