#pragma once
// The global background queue: a bounded pool of worker threads.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class GlobalQueue {
public:
    explicit GlobalQueue(std::size_t workers);
    ~GlobalQueue();
    GlobalQueue(const GlobalQueue&) = delete;
    GlobalQueue& operator=(const GlobalQueue&) = delete;

    // Process-wide queue; `reset` drains the old one (joining its workers) first.
    static GlobalQueue& shared();
    static void reset(std::size_t workers = 4);

    // Queues a task; the main run loop counts it as background work until it ends.
    void dispatch(std::function<void()> task);

private:
    void work();
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> tasks_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

inline void dispatchGlobal(std::function<void()> task) { GlobalQueue::shared().dispatch(std::move(task)); }

}  // namespace platform
