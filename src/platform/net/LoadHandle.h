#pragma once
// A running asynchronous load; cancelling makes it end with kCancelled soon.
#include <atomic>

namespace platform::net {

class LoadHandle {
public:
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_{false};
};

}  // namespace platform::net
