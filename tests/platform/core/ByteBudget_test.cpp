/*
 * Checks ByteBudget: take blocks until the bytes fit under the cap beside those already held or,
 * for an amount above the cap, until nothing else is held; dropping the returned Hold gives its
 * bytes back and lets a waiter through. The 100 ms waits only show that a taker is still blocked.
 */
#include "platform/core/ByteBudget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace platform {
namespace {

using namespace std::chrono_literals;

// Takes `bytes` on another thread; ready once they were granted.
std::future<std::unique_ptr<ByteBudget::Hold>> takeLater(ByteBudget& budget, std::size_t bytes) {
    // The budget is captured by reference, so it must outlive the future; a future from std::async
    // also blocks in its destructor until the take returns.
    return std::async(std::launch::async, [&budget, bytes] { return budget.take(bytes); });
}

TEST(ByteBudgetTest, WorkPastTheCapWaitsUntilBytesAreGivenBack) {
    ByteBudget budget(100);
    auto first = budget.take(60);
    auto second = takeLater(budget, 50);
    EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);
    EXPECT_EQ(budget.held(), 60u);
    first.reset();
    ASSERT_EQ(second.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(budget.held(), 50u);
}

TEST(ByteBudgetTest, AnAmountAboveTheCapWaitsUntilItIsAloneAndIsNeverRefused) {
    ByteBudget budget(100);
    auto small = budget.take(10);
    auto large = takeLater(budget, 500);
    EXPECT_EQ(large.wait_for(100ms), std::future_status::timeout);
    small.reset();
    ASSERT_EQ(large.wait_for(10s), std::future_status::ready);
    // While it is held nothing else fits.
    auto next = takeLater(budget, 1);
    EXPECT_EQ(next.wait_for(100ms), std::future_status::timeout);
    large.get().reset();
    EXPECT_EQ(next.wait_for(10s), std::future_status::ready);
}

}  // namespace
}  // namespace platform
