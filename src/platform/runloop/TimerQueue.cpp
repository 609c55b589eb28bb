/*
 * Keeps timers in a heap with a pool of task slots. add takes a free slot or grows the pool,
 * stores the task there, and pushes a heap entry stamped with the slot's generation. takeDue and
 * cancel both bump that generation through release, which turns any remaining heap entries for the
 * slot stale. dropStaleTop then pops stale entries off the top, so nextDue and takeDue always see
 * a live entry.
 */
#include "platform/runloop/TimerQueue.h"

#include <algorithm>

namespace platform {

namespace {

// The heap's order: std::push_heap keeps the greatest first, so "greater" means later.
struct Later {
    template <typename Entry>
    bool operator()(const Entry& a, const Entry& b) const {
        // For equal due times the order field decides. With two timers due at 2.0 added as orders
        // 4 and 7, order 7 is "later", so order 4 comes out first.
        return a.due != b.due ? a.due > b.due : a.order > b.order;
    }
};

TimerId idOf(std::uint32_t slot, std::uint32_t generation) {
    // The generation goes in the high 32 bits and slot+1 in the low bits, so an id is never 0.
    // Slot 0 at generation 0 gives 1; at generation 1 it gives 0x100000001.
    return (static_cast<TimerId>(generation) << 32) | (static_cast<TimerId>(slot) + 1);
}

}  // namespace

TimerId TimerQueue::add(double due, Task task) {
    std::uint32_t slot;
    if (free_.empty()) {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    } else {
        slot = free_.back();
        free_.pop_back();
    }
    slots_[slot].task = std::move(task);
    const auto generation = slots_[slot].generation;
    heap_.push_back({due, nextOrder_++, slot, generation});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
    return idOf(slot, generation);
}

void TimerQueue::release(std::uint32_t slot) {
    ++slots_[slot].generation;
    free_.push_back(slot);
}

void TimerQueue::cancel(TimerId id) {
    const auto low = id & 0xFFFFFFFFu;
    // A low part of 0 or beyond the pool cannot have come from add, so the id is ignored.
    if (low == 0 || low > slots_.size()) return;
    const auto slot = static_cast<std::uint32_t>(low - 1);
    // A slot's generation moves when its timer is taken or cancelled, so only a waiting timer's id matches.
    if (slots_[slot].generation != static_cast<std::uint32_t>(id >> 32)) return;
    slots_[slot].task = nullptr;
    release(slot);
    ++stale_;
    // Rebuilds once stale entries outnumber live ones. With 5 entries and 3 stale, 6 > 5 triggers
    // the rebuild.
    if (stale_ * 2 > heap_.size()) {
        std::erase_if(heap_, [this](const Entry& entry) { return !isLive(entry); });
        std::make_heap(heap_.begin(), heap_.end(), Later{});
        stale_ = 0;
    }
    dropStaleTop();
}

void TimerQueue::popTop() {
    std::pop_heap(heap_.begin(), heap_.end(), Later{});
    heap_.pop_back();
}

void TimerQueue::dropStaleTop() {
    if (stale_ == 0) return;
    while (!heap_.empty() && !isLive(heap_.front())) {
        popTop();
        --stale_;
    }
}

std::optional<double> TimerQueue::nextDue() const {
    if (heap_.empty()) return std::nullopt;
    return heap_.front().due;
}

std::optional<Task> TimerQueue::takeDue(double now) {
    if (heap_.empty() || heap_.front().due > now) return std::nullopt;
    const auto slot = heap_.front().slot;
    popTop();
    std::optional<Task> task(std::move(slots_[slot].task));
    // A moved-from std::function is left in an unspecified state, so the slot is cleared
    // explicitly.
    slots_[slot].task = nullptr;
    release(slot);
    dropStaleTop();
    return task;
}

}  // namespace platform
