/*
 * Runs the main thread's loop. Any thread can post tasks and schedule timers under one mutex, then
 * wake either the attached event pump or the condition variable. The owning thread drains the
 * queues through runQueued, which runPending, runOnePass and runUntilIdle all funnel into. Timers
 * are kept on the injected clock, while the deadlines of runQueued and runUntilIdle use real
 * steady time. A mutex-guarded shared pointer holds the process-wide instance, and a counter of
 * background work keeps runUntilIdle from reporting idle while asynchronous work is under way.
 */
#include "platform/runloop/RunLoop.h"

#include <future>
#include <limits>

namespace platform {

// Seconds since steady_clock's epoch as a double, so only differences between readings mean
// anything.
double RealClock::now() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

namespace {
// Passed to runQueued as "no limit" on tasks and timers.
constexpr auto kAll = std::numeric_limits<std::size_t>::max();
std::mutex gMainMutex;
std::shared_ptr<RunLoop> gMain;
}  // namespace

// The constructing thread becomes the owner that isMainThread accepts, so the thread calling reset
// becomes the main thread.
RunLoop::RunLoop(std::shared_ptr<Clock> clock) : clock_(std::move(clock)), owner_(std::this_thread::get_id()) {}

RunLoop& RunLoop::main() {
    std::lock_guard lock(gMainMutex);
    // Created lazily with a real clock only when no loop exists yet, for example when reset was
    // never called.
    if (!gMain) gMain = std::make_shared<RunLoop>(std::make_shared<RealClock>());
    return *gMain;
}

void RunLoop::reset(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(gMainMutex);
    // This assignment drops gMain's reference to the previous loop and to the tasks and timers it
    // held.
    gMain = std::make_shared<RunLoop>(std::move(clock));
}

void RunLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        // pump_ is read under mutex_ because setPump may replace it; the condition variable is
        // notified after unlocking to wake sleepers that have no pump.
        if (pump_) pump_->wake();
    }
    changed_.notify_all();
}

RunLoop::TimerId RunLoop::schedule(double delaySeconds, Task task) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        // A negative or NaN delay fails "> 0" and becomes 0, so the timer is due at once: at now
        // 5.0, a delay of -2 gives due 5.0.
        id = timers_.add(clock_->now() + (delaySeconds > 0 ? delaySeconds : 0), std::move(task));
        if (pump_) pump_->wake();
    }
    changed_.notify_all();
    return id;
}

void RunLoop::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    timers_.cancel(id);
}

bool RunLoop::runOneDueTimer() {
    std::optional<Task> task;
    {
        std::lock_guard lock(mutex_);
        // The task is taken under the lock but run after it is released, so a timer task may post,
        // schedule or cancel without deadlocking on mutex_.
        task = timers_.takeDue(clock_->now());
    }
    if (!task) return false;
    (*task)();
    return true;
}

std::shared_ptr<EventPump> RunLoop::pump() const {
    std::lock_guard lock(mutex_);
    return pump_;
}

void RunLoop::setPump(std::shared_ptr<EventPump> pump) {
    std::lock_guard lock(mutex_);
    pump_ = std::move(pump);
}

// Precondition: `lock` holds mutex_. Without a pump, the wait ends early on the notifications from
// post, schedule, wake and endBackgroundWork.
void RunLoop::sleep(std::unique_lock<std::mutex>& lock, double seconds) {
    if (!pump_) {
        changed_.wait_for(lock, std::chrono::duration<double>(seconds));
        return;
    }
    // A post or wake between unlocking and sleeping is not lost: the pump's
    // wake-up stays pending until its next wait.
    auto pump = pump_;
    // Unlocking lets other threads post and wake the pump during the wait. The local copy keeps
    // the pump alive if setPump replaces it meanwhile.
    lock.unlock();
    pump->wait(seconds);
    lock.lock();
}

std::size_t RunLoop::runPending() {
    return runQueued(kAll, kAll, std::chrono::steady_clock::time_point::max());
}

std::size_t RunLoop::runOnePass() {
    std::size_t tasks = 0;
    std::size_t timers = 0;
    {
        std::lock_guard lock(mutex_);
        // A snapshot, so work queued during the pass waits for the next one. The timer count
        // includes timers not yet due; those simply do not run.
        tasks = tasks_.size();
        timers = timers_.size();
    }
    return runQueued(tasks, timers, std::chrono::steady_clock::time_point::max());
}

std::size_t RunLoop::runQueued(std::size_t maxTasks, std::size_t maxTimers, std::chrono::steady_clock::time_point until) {
    std::size_t ran = 0;
    // The pump's ready events take their turn with the tasks, once per pass.
    if (auto pump = this->pump(); pump && pump->dispatchReady()) ++ran;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            if (!tasks_.empty()) {
                // Timers wait for the queued tasks, as always; the rest waits for the next pass.
                if (maxTasks == 0 || std::chrono::steady_clock::now() >= until) return ran;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
        }
        if (task) {
            --maxTasks;
            task();
            ++ran;
            continue;
        }
        // A timer runs only when no task is queued, and one per iteration. With timers A and B due
        // and A posting task T, the order is A, T, B.
        if (maxTimers > 0 && std::chrono::steady_clock::now() < until && runOneDueTimer()) {
            --maxTimers;
            ++ran;
            continue;
        }
        return ran;
    }
}

bool RunLoop::runUntilIdle(double timeoutSeconds) {
    // The deadline is real time, independent of the loop's clock.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        // Everything queued, also what it queues, but no further than the deadline.
        runQueued(kAll, kAll, deadline);
        std::unique_lock lock(mutex_);
        // Idle means no task, no background work, and no timer due yet by the loop's clock; timers
        // due later do not count.
        if (tasks_.empty() && background_ == 0) {
            const auto next = timers_.nextDue();
            if (!next || *next > clock_->now()) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // Only outstanding background work with nothing runnable leads to sleeping. A queued task,
        // or a due timer with no background work, loops again at once.
        if (!tasks_.empty() || background_ == 0) continue;
        const auto left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        // Capped at 20 ms so timers and the deadline are rechecked at least that often while
        // background work runs.
        sleep(lock, std::min(left, 0.02));
    }
}

void RunLoop::advance(double seconds) {
    auto* manual = dynamic_cast<ManualClock*>(clock_.get());
    if (!manual) {
        waitForWork(seconds);
        runPending();
        return;
    }
    // Example: at now 10, advancing 5 with timers at 11 and 13 sets the clock to 11 and runs, then
    // 13 and runs, then 15 and runs.
    const double target = manual->now() + seconds;
    runPending();
    for (;;) {
        double next = target;
        {
            std::lock_guard lock(mutex_);
            if (const auto due = timers_.nextDue()) next = std::min(next, *due);
        }
        // Never moves the clock backwards when a timer is already overdue.
        if (next > manual->now()) manual->set(next);
        runPending();
        // nextDue is re-read on each turn, so a timer that a fired task schedules before the
        // target also fires at its own time.
        if (next >= target) break;
    }
    manual->set(target);
    runPending();
}

void RunLoop::waitForWork(double maxSeconds) {
    std::unique_lock lock(mutex_);
    double wait = maxSeconds;
    // An overdue timer makes the wait zero or negative, and the call then returns without
    // sleeping.
    if (const auto due = timers_.nextDue()) wait = std::min(wait, *due - clock_->now());
    if (!tasks_.empty() || wait <= 0) return;
    sleep(lock, wait);
}

void RunLoop::wake() {
    if (auto pump = this->pump()) pump->wake();
    changed_.notify_all();
}

void RunLoop::beginBackgroundWork() {
    std::lock_guard lock(mutex_);
    ++background_;
}

void RunLoop::endBackgroundWork() {
    // Notify under the lock: a waiter may destroy the loop as soon as it wakes.
    std::lock_guard lock(mutex_);
    // Each beginBackgroundWork must be matched by one call here.
    --background_;
    if (pump_) pump_->wake();
    changed_.notify_all();
}

std::size_t RunLoop::backgroundWork() const {
    std::lock_guard lock(mutex_);
    return background_;
}

std::size_t RunLoop::pendingTimers() const {
    std::lock_guard lock(mutex_);
    return timers_.size();
}

void performOnMain(Task task, bool wait) {
    RunLoop& loop = RunLoop::main();
    if (loop.isMainThread()) {
        task();
        return;
    }
    if (!wait) {
        loop.post(std::move(task));
        return;
    }
    // Shared because std::function needs a copyable callable and std::promise is move-only. When
    // called on the main thread, the task runs inline even without `wait`.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    loop.post([task = std::move(task), done] {
        task();
        done->set_value();
    });
    finished.wait();
}

}  // namespace platform
