#pragma once
// A cap on the bytes that work in flight holds. Taking bytes waits until they fit
// under the cap; an amount above the whole cap waits until nothing else is held, so
// no work is ever refused, and at most one such amount is held at a time. Thread-safe.
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

namespace platform {

class ByteBudget {
public:
    // Gives its bytes back when destroyed.
    class Hold {
    public:
        Hold(ByteBudget& budget, std::size_t bytes) : budget_(budget), bytes_(bytes) {}
        ~Hold() { budget_.giveBack(bytes_); }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        ByteBudget& budget_;
        const std::size_t bytes_;
    };

    explicit ByteBudget(std::size_t capBytes) : cap_(capBytes) {}

    // Waits until `bytes` fit; the budget must outlive the hold.
    std::unique_ptr<Hold> take(std::size_t bytes);
    std::size_t held() const;

private:
    void giveBack(std::size_t bytes);

    const std::size_t cap_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t held_ = 0;
};

}  // namespace platform
