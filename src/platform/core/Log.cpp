#include "platform/core/Log.h"

#include <cstdio>
#include <memory>

#include "platform/core/ProcessWide.h"

namespace platform {

namespace {
constexpr std::size_t kKeptLines = 10000;

// Cuts a long line at a character boundary and says how much went.
void bound(std::string& line) {
    if (line.size() <= Log::kMaxLineBytes) return;
    std::size_t keep = Log::kMaxLineBytes;
    while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80) --keep;
    const std::size_t cut = line.size() - keep;
    line.resize(keep);
    line += Log::kCutMarker + std::to_string(cut) + " bytes]";
}

SharedInstance<Log>& instance() {
    static SharedInstance<Log> shared;
    return shared;
}
}  // namespace

Log& Log::shared() { return *instance().get(); }

void Log::reset() { instance().reset(); }

void Log::write(std::string line) {
    bound(line);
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
