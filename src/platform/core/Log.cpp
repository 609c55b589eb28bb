#include "platform/core/Log.h"

#include <cstdio>
#include <memory>

namespace platform {

namespace {
std::mutex gLogMutex;
std::unique_ptr<Log> gLog;
constexpr std::size_t kKeptLines = 10000;
}  // namespace

Log& Log::shared() {
    std::lock_guard lock(gLogMutex);
    if (!gLog) gLog = std::make_unique<Log>();
    return *gLog;
}

void Log::reset() {
    std::lock_guard lock(gLogMutex);
    gLog = std::make_unique<Log>();
}

void Log::write(std::string line) {
    std::lock_guard lock(mutex_);
    if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
    if (lines_.size() >= kKeptLines) lines_.erase(lines_.begin(), lines_.begin() + kKeptLines / 2);
    lines_.push_back(std::move(line));
}

std::vector<std::string> Log::lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

void Log::setEcho(bool echo) {
    std::lock_guard lock(mutex_);
    echo_ = echo;
}

}  // namespace platform
