#pragma once
// The main thread's run loop: tasks, timers on a clock, and the global queue's
// bookkeeping so a test can wait until all work is done.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <atomic>
#include <mutex>
#include <thread>

#include "platform/runloop/TimerQueue.h"

namespace platform {

// Seconds since an arbitrary start. The manual clock only moves when told to.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    virtual bool isManual() const = 0;
};

class RealClock final : public Clock {
public:
    double now() const override;
    bool isManual() const override { return false; }
};

class ManualClock final : public Clock {
public:
    double now() const override { return now_.load(); }
    bool isManual() const override { return true; }
    void set(double t) { now_.store(t); }
private:
    std::atomic<double> now_{0.0};
};

// Another source of events that the main thread serves in the same loop, such
// as a browser engine's GLib main context: the run loop dispatches its ready
// events with its own tasks and sleeps in it, so neither waits on the other.
class EventPump {
public:
    virtual ~EventPump() = default;
    // Main thread: runs the events that are ready, without blocking; true when any ran.
    virtual bool dispatchReady() = 0;
    // Main thread: sleeps until an event of the pump is ready (and runs it),
    // wake() is called, or `seconds` pass.
    virtual void wait(double seconds) = 0;
    // Any thread: makes a wait return.
    virtual void wake() = 0;
};

class RunLoop {
public:
    using TimerId = platform::TimerId;

    explicit RunLoop(std::shared_ptr<Clock> clock);

    // The process-wide main run loop. `reset` makes a new one owned by the calling
    // thread, which becomes the main thread (tests start each case this way).
    static RunLoop& main();
    static void reset(std::shared_ptr<Clock> clock);

    bool isMainThread() const { return std::this_thread::get_id() == owner_; }
    const Clock& clock() const { return *clock_; }
    double now() const { return clock_->now(); }

    // Thread-safe.
    void post(Task task);
    TimerId schedule(double delaySeconds, Task task);
    void cancel(TimerId id);

    // Main thread only. Runs queued tasks and due timers, also those they queue,
    // until none is left; returns how many ran.
    std::size_t runPending();
    // Main thread only. One fair pass: the pump's ready events, then the tasks
    // queued and the timers due when the pass began; what they queue waits for the
    // next pass. So a source that keeps making work (a page reloading itself)
    // cannot keep a caller from its own checks and deadline.
    std::size_t runOnePass();
    // Runs until no task is queued, no timer is due and no background work is under way
    // (timers due later do not count), or until `timeoutSeconds` of real time have passed.
    bool runUntilIdle(double timeoutSeconds = 10.0);
    // Manual clock: moves time forward, firing each timer at its due time in order.
    void advance(double seconds);
    // Real clock: waits for work until `deadline` (real seconds from now) or until woken.
    void waitForWork(double maxSeconds);
    void wake();
    // Main thread: serve `pump` from now on (none: sleep on the loop's own condition).
    void setPump(std::shared_ptr<EventPump> pump);

    // Background work accounting (the global queue and asynchronous loads use it).
    void beginBackgroundWork();
    void endBackgroundWork();
    std::size_t backgroundWork() const;
    std::size_t pendingTimers() const;

private:
    bool runOneDueTimer();
    // Runs up to `maxTasks` queued tasks and `maxTimers` due timers, none after `until`.
    std::size_t runQueued(std::size_t maxTasks, std::size_t maxTimers, std::chrono::steady_clock::time_point until);
    std::shared_ptr<EventPump> pump() const;
    // Sleeps at most `seconds` (released lock), in the pump when there is one.
    void sleep(std::unique_lock<std::mutex>& lock, double seconds);

    std::shared_ptr<Clock> clock_;
    std::thread::id owner_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Task> tasks_;
    TimerQueue timers_;
    TimerId nextTimer_ = 1;
    std::size_t background_ = 0;
    std::shared_ptr<EventPump> pump_;
};

// Runs `task` on the main thread: at once when already there, otherwise queued;
// with `wait`, the caller blocks until it has run.
void performOnMain(Task task, bool wait);

}  // namespace platform
