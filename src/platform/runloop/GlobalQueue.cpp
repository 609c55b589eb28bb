#include "platform/runloop/GlobalQueue.h"

#include <memory>

#include "platform/runloop/RunLoop.h"

namespace platform {

namespace {
std::mutex gQueueMutex;
std::unique_ptr<GlobalQueue> gQueue;
}  // namespace

GlobalQueue::GlobalQueue(std::size_t workers) {
    for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

GlobalQueue::~GlobalQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (auto& thread : threads_) thread.join();
}

GlobalQueue& GlobalQueue::shared() {
    std::lock_guard lock(gQueueMutex);
    if (!gQueue) gQueue = std::make_unique<GlobalQueue>(4);
    return *gQueue;
}

void GlobalQueue::reset(std::size_t workers) {
    std::unique_ptr<GlobalQueue> old;
    {
        std::lock_guard lock(gQueueMutex);
        old = std::move(gQueue);
        gQueue = std::make_unique<GlobalQueue>(workers);
    }
    old.reset();
}

void GlobalQueue::dispatch(std::function<void()> task) {
    RunLoop::main().beginBackgroundWork();
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
}

void GlobalQueue::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
        RunLoop::main().endBackgroundWork();
    }
}

}  // namespace platform
