#pragma once
// Timers ordered by due time: a binary heap of due times over a pool of task slots,
// so adding, taking and cancelling cost logarithmic time and no allocation once the
// pool has grown. Timers due at the same time keep the order in which they were
// added. A cancelled timer leaves its heap entry behind until it reaches the top or
// until stale entries are as many as waiting ones, when the heap is rebuilt: memory
// stays within twice what the waiting timers need. Not thread-safe: the run loop
// guards it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

using Task = std::function<void()>;
// Never 0. An id names one timer: once that timer is taken or cancelled, the id
// names nothing, even when its slot holds a later timer.
using TimerId = std::uint64_t;

class TimerQueue {
public:
    // `due` must be a number (not NaN): the run loop clamps delays before adding.
    TimerId add(double due, Task task);
    // Removes a waiting timer; an unknown or already taken id is ignored.
    void cancel(TimerId id);
    // The earliest timer's due time, or none when nothing waits.
    std::optional<double> nextDue() const;
    // Removes and returns the earliest timer's task when it is due at `now`.
    std::optional<Task> takeDue(double now);

    std::size_t size() const { return heap_.size() - stale_; }
    bool empty() const { return size() == 0; }

private:
    struct Entry {
        double due;
        std::uint64_t order;  // breaks ties: the earlier added goes first
        std::uint32_t slot;
        std::uint32_t generation;
    };
    struct Slot {
        Task task;
        std::uint32_t generation = 0;  // moves whenever the slot's timer is taken or cancelled
    };

    bool isLive(const Entry& entry) const { return slots_[entry.slot].generation == entry.generation; }
    void release(std::uint32_t slot);
    void popTop();
    // Keeps a live entry at the top, so nextDue needs no sweeping.
    void dropStaleTop();

    std::vector<Entry> heap_;  // earliest at the front (std::push_heap order)
    std::deque<Slot> slots_;  // grows in blocks: no task is moved as it grows
    std::vector<std::uint32_t> free_;
    std::size_t stale_ = 0;  // entries of cancelled timers still in the heap
    std::uint64_t nextOrder_ = 0;
};

}  // namespace platform
