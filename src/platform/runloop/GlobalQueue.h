#pragma once
// The global background queue. Tasks run concurrently: a task that blocks never
// holds back the ones behind it, because a task that finds no idle worker gets a
// new one, up to a cap; a worker idle for a while ends. Past the cap, tasks wait
// for the first worker to come free.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class GlobalQueue {
public:
    static constexpr std::size_t kMaxWorkers = 64;
    static constexpr std::chrono::milliseconds kIdleLifetime{2000};

    explicit GlobalQueue(std::size_t maxWorkers = kMaxWorkers, std::chrono::milliseconds idleLifetime = kIdleLifetime);
    // Waits for the queued tasks to end.
    ~GlobalQueue();
    GlobalQueue(const GlobalQueue&) = delete;
    GlobalQueue& operator=(const GlobalQueue&) = delete;

    // Process-wide queue; `reset` drains the old one (joining its workers) first.
    static GlobalQueue& shared();
    static void reset();

    // Queues a task; the main run loop counts it as background work until it ends.
    void dispatch(std::function<void()> task);

    // Worker threads alive now (idle ones included).
    std::size_t workers() const;

private:
    void work();
    // Joins the threads of workers that ended; under `mutex_`, so it only takes them out.
    std::vector<std::thread> takeEnded();

    const std::size_t maxWorkers_;
    const std::chrono::milliseconds idleLifetime_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable ended_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    std::vector<std::thread::id> endedIds_;
    std::size_t alive_ = 0;
    std::size_t idle_ = 0;
    bool stopping_ = false;
};

inline void dispatchGlobal(std::function<void()> task) { GlobalQueue::shared().dispatch(std::move(task)); }

}  // namespace platform
