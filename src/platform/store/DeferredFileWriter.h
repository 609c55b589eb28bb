#pragma once
// Replaces one file with the newest contents handed to it, on a thread of its own,
// so the caller never waits for the disk's sync. Writes happen in the order given;
// contents superseded before the thread reaches them are skipped (each holds the
// whole file). flush() and the destructor wait until the newest contents are
// written, so nothing handed over is lost at exit.
#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace platform::store {

class DeferredFileWriter {
public:
    using Ticket = std::uint64_t;

    // `owner` names the file's user in the one log line a failed write gives.
    DeferredFileWriter(std::filesystem::path target, mode_t mode, std::string owner);
    ~DeferredFileWriter();
    DeferredFileWriter(const DeferredFileWriter&) = delete;
    DeferredFileWriter& operator=(const DeferredFileWriter&) = delete;

    // Queues `contents` to replace the file atomically; the ticket tells when it is done.
    Ticket replace(std::string contents);
    // Whether the write of `ticket` (or a later one) has finished, written or failed.
    bool finished(Ticket ticket) const;
    // Waits until every queued write has finished.
    void flush();

private:
    void run(std::stop_token stop);

    const std::filesystem::path target_;
    const mode_t mode_;
    const std::string owner_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::optional<std::string> next_;
    Ticket queued_ = 0;
    Ticket finished_ = 0;
    // Started with the first write; last, so it ends before the members it uses.
    std::jthread thread_;
};

}  // namespace platform::store
