#pragma once
// A reader-writer lock for data read on many threads at once and rarely written:
// each reader locks one of several stripes, chosen by its thread, so readers on
// different threads touch different cache lines; a writer locks every stripe.
// Meets the SharedMutex requirements used by std::shared_lock and std::unique_lock.
#include <array>
#include <cstddef>
#include <mutex>

namespace platform {

class ReadMostlyMutex {
public:
    void lock() {
        for (auto& stripe : stripes_) stripe.mutex.lock();
    }
    void unlock() {
        for (auto& stripe : stripes_) stripe.mutex.unlock();
    }
    void lock_shared() { stripes_[threadStripe()].mutex.lock(); }
    void unlock_shared() { stripes_[threadStripe()].mutex.unlock(); }

    static constexpr std::size_t kStripes = 16;
    // The calling thread's stripe, below kStripes: threads take stripes in turn as they
    // first ask. Data kept per stripe is guarded by that stripe's shared lock.
    static std::size_t threadStripe();

private:
    struct alignas(64) Stripe {
        std::mutex mutex;
    };

    std::array<Stripe, kStripes> stripes_;
};

}  // namespace platform
