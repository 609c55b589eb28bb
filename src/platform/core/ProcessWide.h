#pragma once
// A process-wide value that tests may replace: reads and writes are serialised.
#include <memory>
#include <mutex>
#include <utility>

namespace platform {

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

// The process-wide instance of a service: made on first use, replaced by a
// fresh one on reset() so every test starts as a new process would.
template <class T>
class SharedInstance {
public:
    std::shared_ptr<T> get() {
        return holder_.update([](std::shared_ptr<T>& value) {
            if (!value) value = std::make_shared<T>();
            return value;
        });
    }
    void reset() { holder_.set(std::make_shared<T>()); }

private:
    ProcessWide<std::shared_ptr<T>> holder_;
};

}  // namespace platform
