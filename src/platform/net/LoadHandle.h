#pragma once
// A running asynchronous load; cancelling makes it end with kCancelled soon.
#include <atomic>
#include <functional>
#include <mutex>

namespace platform::net {

class LoadHandle {
public:
    void cancel() {
        cancelled_.store(true);
        std::lock_guard lock(mutex_);
        if (wake_) wake_();
    }
    bool isCancelled() const { return cancelled_.load(); }

    // How the loading system running the load hears of a cancel at once: `wake` runs on
    // the cancelling thread, and must be quick.
    void setCancelWake(std::function<void()> wake) const {
        std::lock_guard lock(mutex_);
        wake_ = std::move(wake);
    }

private:
    std::atomic<bool> cancelled_{false};
    mutable std::mutex mutex_;
    mutable std::function<void()> wake_;
};

}  // namespace platform::net
