#include "platform/runloop/TimerQueue.h"

namespace platform {

TimerId TimerQueue::add(double due, Task task) {
    const TimerId id = next_++;
    byDue_.emplace(Key{due, id}, std::move(task));
    dueOf_.emplace(id, due);
    return id;
}

void TimerQueue::cancel(TimerId id) {
    const auto found = dueOf_.find(id);
    if (found == dueOf_.end()) return;
    byDue_.erase(Key{found->second, id});
    dueOf_.erase(found);
}

std::optional<double> TimerQueue::nextDue() const {
    if (byDue_.empty()) return std::nullopt;
    return byDue_.begin()->first.first;
}

std::optional<Task> TimerQueue::takeDue(double now) {
    if (byDue_.empty() || byDue_.begin()->first.first > now) return std::nullopt;
    auto node = byDue_.extract(byDue_.begin());
    dueOf_.erase(node.key().second);
    return std::move(node.mapped());
}

}  // namespace platform
