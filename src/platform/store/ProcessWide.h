#pragma once
// A process-wide value that tests may replace: reads and writes are serialised.
#include <mutex>
#include <utility>

namespace platform::store {

template <typename T>
class ProcessWide {
public:
    template <typename... Args>
    explicit ProcessWide(Args&&... args) : value_(std::forward<Args>(args)...) {}

    const T& get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

    // Runs `action` on the value under the lock, e.g. to create it lazily.
    template <typename Action>
    auto update(Action&& action) {
        std::lock_guard lock(mutex_);
        return action(value_);
    }

private:
    mutable std::mutex mutex_;
    T value_;
};

}  // namespace platform::store
