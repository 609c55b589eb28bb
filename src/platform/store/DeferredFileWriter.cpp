/*
 * replace() stores the newest contents under a rising ticket and starts the thread on first use.
 * run() takes those contents under the lock, writes with the lock released, then marks that ticket
 * finished and wakes waiters. Two replaces before the thread wakes leave only the second contents,
 * and finishing it covers both tickets.
 */
#include "platform/store/DeferredFileWriter.h"

#include "platform/core/Log.h"
#include "platform/store/AtomicFile.h"

namespace platform::store {

DeferredFileWriter::DeferredFileWriter(std::filesystem::path target, mode_t mode, std::string owner)
    : target_(std::move(target)), mode_(mode), owner_(std::move(owner)) {}

DeferredFileWriter::~DeferredFileWriter() {
    // With no write ever queued there is no thread to stop.
    if (!thread_.joinable()) return;
    thread_.request_stop();
    thread_.join();  // the thread writes what is still queued before it ends
}

DeferredFileWriter::Ticket DeferredFileWriter::replace(std::string contents) {
    std::lock_guard lock(mutex_);
    next_ = std::move(contents);
    const Ticket ticket = ++queued_;
    if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    changed_.notify_all();
    return ticket;
}

bool DeferredFileWriter::finished(Ticket ticket) const {
    std::lock_guard lock(mutex_);
    return finished_ >= ticket;
}

void DeferredFileWriter::flush() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return finished_ == queued_; });
}

void DeferredFileWriter::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // A stop ends the loop only once nothing is left to write.
        changed_.wait(lock, stop, [this] { return next_.has_value(); });
        // The wait returns without contents only after a stop request, which ends the thread.
        if (!next_) return;
        const std::string contents = std::move(*next_);
        next_.reset();
        // Read together with the contents under the lock, so the ticket matches these contents
        // even if replace runs during the write.
        const Ticket ticket = queued_;
        lock.unlock();
        std::string error;
        if (!writeFileAtomically(target_, contents, mode_, &error)) log(owner_ + ": cannot save: " + error);
        lock.lock();
        finished_ = ticket;
        changed_.notify_all();
    }
}

}  // namespace platform::store
