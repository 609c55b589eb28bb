/*
 * Each thread draws its stripe once from a shared counter, so the 17th thread shares stripe 0 with
 * the first.
 */
#include "platform/core/ReadMostlyMutex.h"

#include <atomic>

namespace platform {

std::size_t ReadMostlyMutex::threadStripe() {
    static std::atomic<std::size_t> next{0};
    thread_local const std::size_t stripe = next.fetch_add(1, std::memory_order_relaxed) % kStripes;
    return stripe;
}

}  // namespace platform
