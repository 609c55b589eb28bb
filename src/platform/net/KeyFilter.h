#pragma once
// Counts, per hash slot, the keys a cache holds, so a lookup for a key it surely does
// not hold answers without a lock. Writers change counts under their own locks; a
// reader sees each slot's count atomically.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform::net {

class KeyFilter {
public:
    KeyFilter();

    void add(std::string_view key) { slot(key).fetch_add(1, std::memory_order_release); }
    void remove(std::string_view key) { slot(key).fetch_sub(1, std::memory_order_release); }
    // False only when no key of this hash is held.
    bool mayContain(std::string_view key) const { return slot(key).load(std::memory_order_acquire) != 0; }

private:
    static constexpr std::size_t kSlots = std::size_t{1} << 14;
    std::atomic<std::uint32_t>& slot(std::string_view key) const;

    std::unique_ptr<std::atomic<std::uint32_t>[]> counts_;
};

}  // namespace platform::net
