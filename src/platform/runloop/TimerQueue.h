#pragma once
// Timers ordered by due time: the earliest is found, taken and cancelled in
// logarithmic time however many are waiting. Timers due at the same time keep the
// order in which they were added. Not thread-safe: the run loop guards it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

namespace platform {

using Task = std::function<void()>;
using TimerId = std::uint64_t;

class TimerQueue {
public:
    // Ids start at 1 and grow, so they also break ties between equal due times.
    // `due` must be a number (not NaN): the run loop clamps delays before adding.
    TimerId add(double due, Task task);
    // Removes a waiting timer; an unknown or already taken id is ignored.
    void cancel(TimerId id);
    // The earliest timer's due time, or none when nothing waits.
    std::optional<double> nextDue() const;
    // Removes and returns the earliest timer's task when it is due at `now`.
    std::optional<Task> takeDue(double now);

    std::size_t size() const { return byDue_.size(); }
    bool empty() const { return byDue_.empty(); }

private:
    using Key = std::pair<double, TimerId>;
    std::map<Key, Task> byDue_;
    std::unordered_map<TimerId, double> dueOf_;
    TimerId next_ = 1;
};

}  // namespace platform
