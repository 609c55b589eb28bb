/*
 * Runs tasks on a pool of worker threads that grows on demand up to maxWorkers_ and shrinks as
 * workers stay idle past idleLifetime_. dispatch queues a task and starts a worker when queued
 * tasks outnumber idle ones; work takes tasks under mutex_ and runs them outside it. An exiting
 * worker leaves its id in endedIds_, and the next dispatch joins that thread outside the lock.
 */
#include "platform/runloop/GlobalQueue.h"

#include <algorithm>
#include <memory>

#include "platform/runloop/RunLoop.h"

namespace platform {

namespace {
std::mutex gQueueMutex;
std::unique_ptr<GlobalQueue> gQueue;
}  // namespace

// A cap of 0 is raised to 1, so a task always gets a worker.
GlobalQueue::GlobalQueue(std::size_t maxWorkers, std::chrono::milliseconds idleLifetime)
    : maxWorkers_(std::max<std::size_t>(maxWorkers, 1)), idleLifetime_(idleLifetime) {}

GlobalQueue::~GlobalQueue() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threads = std::move(threads_);
    }
    // Workers keep taking tasks while any are queued, even when stopping, so the joins wait for
    // the queue to drain; they run outside the lock the workers need.
    ready_.notify_all();
    for (auto& thread : threads) thread.join();
}

GlobalQueue& GlobalQueue::shared() {
    std::lock_guard lock(gQueueMutex);
    if (!gQueue) gQueue = std::make_unique<GlobalQueue>();
    return *gQueue;
}

void GlobalQueue::reset() {
    std::unique_ptr<GlobalQueue> old;
    {
        std::lock_guard lock(gQueueMutex);
        old = std::move(gQueue);
        gQueue = std::make_unique<GlobalQueue>();
    }
    // The old queue drains after gQueueMutex is released, so its tasks that call shared() reach
    // the new queue instead of blocking.
    old.reset();
}

void GlobalQueue::dispatch(std::function<void()> task) {
    RunLoop::main().beginBackgroundWork();
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        ended = takeEnded();
        // Each idle worker takes one task; the rest get a worker of their own.
        if (tasks_.size() > idle_ && alive_ < maxWorkers_) {
            // With 2 idle workers and 3 queued tasks, one more worker starts unless maxWorkers_
            // are already alive.
            ++alive_;
            threads_.emplace_back([this] { work(); });
        }
    }
    ready_.notify_one();
    for (auto& thread : ended) thread.join();
}

std::size_t GlobalQueue::workers() const {
    std::lock_guard lock(mutex_);
    return alive_;
}

std::vector<std::thread> GlobalQueue::takeEnded() {
    std::vector<std::thread> ended;
    for (const auto id : endedIds_) {
        const auto it = std::find_if(threads_.begin(), threads_.end(), [id](const auto& t) { return t.get_id() == id; });
        if (it == threads_.end()) continue;
        ended.push_back(std::move(*it));
        threads_.erase(it);
    }
    endedIds_.clear();
    return ended;
}

void GlobalQueue::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            const bool woken = ready_.wait_for(lock, idleLifetime_, [this] { return stopping_ || !tasks_.empty(); });
            --idle_;
            if (tasks_.empty()) {
                if (!woken || stopping_) {
                    --alive_;
                    // A worker that timed out records its id for a later dispatch to join; when
                    // stopping, the destructor joins it instead.
                    if (!stopping_) endedIds_.push_back(std::this_thread::get_id());
                    return;
                }
                continue;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        RunLoop::main().endBackgroundWork();
    }
}

}  // namespace platform
