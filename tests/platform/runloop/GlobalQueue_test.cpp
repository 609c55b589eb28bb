/*
 * Exercises GlobalQueue, a pool that gives each dispatched task a worker thread up to a cap, which
 * is kMaxWorkers or the first constructor argument. Past the cap, tasks wait for a worker. Workers
 * that stay idle for the second constructor argument end. Destroying the queue still runs every
 * task already queued. Gate lets many tasks block on one signal, so a test can hold workers busy
 * and then free them all at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/runloop/GlobalQueue.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

// A gate that blocked tasks wait on until the test opens it.
struct Gate {
    // Set once by release(); each task holds a copy of the shared_future below, so any number of
    // tasks can wait on this single promise.
    std::promise<void> opened;
    std::shared_future<void> open = opened.get_future().share();
    void release() { opened.set_value(); }
};

TEST(GlobalQueue, ATaskRunsWhileTheTasksBeforeItBlock) {
    // Blocked tasks up to one below the cap: the last one still gets a worker.
    for (const std::size_t blocked : {std::size_t{4}, std::size_t{16}, GlobalQueue::kMaxWorkers - 1}) {
        GlobalQueue queue;
        Gate gate;
        // Each task captures the shared_future by value, so it stays valid however long the task
        // waits.
        for (std::size_t i = 0; i < blocked; ++i) queue.dispatch([open = gate.open] { open.wait(); });
        std::promise<void> ran;
        queue.dispatch([&ran] { ran.set_value(); });
        EXPECT_EQ(ran.get_future().wait_for(10s), std::future_status::ready) << blocked << " blocked tasks";
        // Released before the queue leaves scope; otherwise the blocked tasks would never return.
        gate.release();
    }
}

TEST(GlobalQueue, PastTheCapTasksWaitForAWorkerAndAllRun) {
    GlobalQueue queue(2);
    Gate gate;
    std::atomic<int> done{0};
    for (int i = 0; i < 2; ++i) queue.dispatch([open = gate.open, &done] { open.wait(); ++done; });
    std::promise<void> ran;
    queue.dispatch([&ran, &done] { ran.set_value(); ++done; });
    auto waiting = ran.get_future();
    // With both workers held by the gate, the third task must still be waiting after 100 ms.
    EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
    EXPECT_LE(queue.workers(), 2u);
    gate.release();
    EXPECT_EQ(waiting.wait_for(10s), std::future_status::ready);
}

TEST(GlobalQueue, IdleWorkersEndAndNewWorkArrivesLater) {
    // No lower cap, but a 20 ms idle limit, so the eight freed workers should end soon after
    // release.
    GlobalQueue queue(GlobalQueue::kMaxWorkers, 20ms);
    Gate gate;
    for (int i = 0; i < 8; ++i) queue.dispatch([open = gate.open] { open.wait(); });
    // Eight blocked tasks need eight workers, one each.
    EXPECT_EQ(queue.workers(), 8u);
    gate.release();
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (queue.workers() > 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
    EXPECT_EQ(queue.workers(), 0u);
    std::promise<void> ran;
    // After every worker has ended, a new dispatch must start one again.
    queue.dispatch([&ran] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(10s), std::future_status::ready);
}

TEST(GlobalQueue, DestroyingTheQueueRunsWhatWasQueued) {
    std::atomic<int> done{0};
    {
        // One worker for twenty tasks, so most are still queued when the closing brace destroys
        // the queue.
        GlobalQueue queue(1);
        for (int i = 0; i < 20; ++i) queue.dispatch([&done] { ++done; });
    }
    EXPECT_EQ(done.load(), 20);
}

}  // namespace
}  // namespace platform
