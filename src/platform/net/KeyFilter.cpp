/*
 * Keeps the per-slot counts behind KeyFilter. The constructor installs a first table of 4096
 * slots. add, remove and clear change counts in the current table, and add swaps in a larger
 * table, built from every held hash, once the keys outgrow it.
 */
#include "platform/net/KeyFilter.h"

#include <limits>

namespace platform::net {

namespace {
constexpr std::size_t kFirstSlots = 4096;
constexpr auto kStuck = std::numeric_limits<std::uint8_t>::max();
}  // namespace

KeyFilter::Table::Table(std::size_t slots) : mask(slots - 1), counts(std::make_unique<std::atomic<std::uint8_t>[]>(slots)) {}

KeyFilter::KeyFilter() {
    tables_.push_back(std::make_unique<Table>(kFirstSlots));
    current_.store(tables_.back().get(), std::memory_order_release);
}

void KeyFilter::increment(std::atomic<std::uint8_t>& count) {
    const auto value = count.load(std::memory_order_relaxed);
    if (value != kStuck) count.store(value + 1, std::memory_order_release);
}

void KeyFilter::add(std::size_t hash, std::size_t held, const EachHash& everyHeld) {
    const Table* table = current_.load(std::memory_order_relaxed);
    // Example: 4096 slots hold up to 128 keys. The 129th key doubles the table to 8192 slots,
    // whose limit is 256.
    if (held <= (table->mask + 1) / kSlotsPerKey) {
        increment(table->counts[hash & table->mask]);
        return;
    }
    std::size_t slots = table->mask + 1;
    while (held > slots / kSlotsPerKey) slots *= 2;
    auto larger = std::make_unique<Table>(slots);
    // The owner already holds the new key, so its hash comes among the others.
    everyHeld([&larger](std::size_t each) { increment(larger->counts[each & larger->mask]); });
    // Published only once filled, with release, so a reader never sees a table that lacks a held
    // key.
    current_.store(larger.get(), std::memory_order_release);
    tables_.push_back(std::move(larger));
}

void KeyFilter::remove(std::size_t hash) {
    const Table* table = current_.load(std::memory_order_relaxed);
    auto& count = table->counts[hash & table->mask];
    const auto value = count.load(std::memory_order_relaxed);
    // A stuck count stays stuck, since the keys behind it are no longer known, and a zero count
    // stays zero.
    if (value != kStuck && value != 0) count.store(value - 1, std::memory_order_release);
}

void KeyFilter::clear() {
    const Table* table = current_.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i <= table->mask; ++i) table->counts[i].store(0, std::memory_order_release);
}

}  // namespace platform::net
