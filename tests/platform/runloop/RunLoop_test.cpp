#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/runloop/RunLoop.h"

namespace platform {
namespace {

// A run loop on a manual clock whose timers write what fired, and when, into `fired`.
class RunLoopTimers : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    RunLoop loop{clock};
    std::vector<std::string> fired;

    RunLoop::TimerId at(double delay, std::string name) {
        return loop.schedule(delay, [this, name] { fired.push_back(name + "@" + std::to_string(int(clock->now() * 10))); });
    }
};

TEST_F(RunLoopTimers, FireInDueOrderEachAtItsOwnTime) {
    at(3.0, "c");
    at(1.0, "a");
    at(2.0, "b");
    loop.advance(2.5);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@10", "b@20"}));
    loop.advance(1.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@10", "b@20", "c@30"}));
    EXPECT_EQ(loop.pendingTimers(), 0u);
}

TEST_F(RunLoopTimers, EqualDueTimesKeepTheOrderTheyWereAddedIn) {
    for (const char* name : {"1", "2", "3", "4"}) at(1.0, name);
    at(0.0, "0");  // a negative or zero delay is due at once and goes first
    loop.advance(1.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"0@0", "1@10", "2@10", "3@10", "4@10"}));
}

TEST_F(RunLoopTimers, CancelRemovesOnlyThatTimer) {
    at(1.0, "a");
    const auto b = at(1.0, "b");
    at(2.0, "c");
    loop.cancel(b);
    loop.cancel(b);       // twice is harmless
    loop.cancel(999999);  // unknown id is ignored
    loop.advance(5.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@10", "c@20"}));
}

TEST_F(RunLoopTimers, ATimerCanCancelOrAddTimersWhileTheyRun) {
    RunLoop::TimerId later = 0;
    loop.schedule(1.0, [&] {
        loop.cancel(later);
        at(0.5, "added");
    });
    later = at(1.0, "cancelled by the first");
    loop.advance(2.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"added@15"}));
}

TEST_F(RunLoopTimers, CancelAfterFiringDoesNotTouchLaterTimers) {
    const auto a = at(1.0, "a");
    loop.advance(1.0);
    at(1.0, "b");
    loop.cancel(a);
    loop.advance(1.0);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@10", "b@20"}));
}

TEST_F(RunLoopTimers, RunUntilIdleRunsDueTimersButNotLaterOnes) {
    at(0.0, "now");
    at(1.0, "later");
    EXPECT_TRUE(loop.runUntilIdle(1.0));
    EXPECT_EQ(fired, (std::vector<std::string>{"now@0"}));
    EXPECT_EQ(loop.pendingTimers(), 1u);
}

// Work that keeps making work, as a page that reloads itself does.
class RunLoopEndlessWork : public ::testing::Test {
protected:
    RunLoop loop{std::make_shared<RealClock>()};
    int ran = 0;

    void repost() {
        loop.post([this] {
            ++ran;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (ran < 5000) repost();
        });
    }
};

TEST_F(RunLoopEndlessWork, OnePassRunsOnlyWhatWasQueuedWhenItBegan) {
    repost();
    repost();
    EXPECT_EQ(loop.runOnePass(), 2u);
    EXPECT_EQ(ran, 2);
}

TEST_F(RunLoopEndlessWork, WaitingForIdleKeepsItsDeadline) {
    repost();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(loop.runUntilIdle(0.2));
    // 5,000 tasks of a millisecond each take 5 s; the wait ends near its deadline instead.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_LT(ran, 5000);
}

}  // namespace
}  // namespace platform
