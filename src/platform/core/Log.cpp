#include "platform/core/Log.h"

#include <cstdio>
#include <memory>

#include "platform/core/ProcessWide.h"

namespace platform {

namespace {

// Room for the cut marker with the largest count of bytes cut.
constexpr std::size_t kMarkerRoom = 40;

bool continuesCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The byte at `at` of the pieces put together; `at` is below their total size.
char byteAt(std::initializer_list<std::string_view> pieces, std::size_t at) {
    for (const auto piece : pieces) {
        if (at < piece.size()) return piece[at];
        at -= piece.size();
    }
    return '\0';
}

SharedInstance<Log>& instance() {
    static SharedInstance<Log> shared;
    return shared;
}

}  // namespace

std::string boundedLine(std::initializer_list<std::string_view> pieces) {
    std::size_t total = 0;
    for (const auto piece : pieces) total += piece.size();
    std::size_t keep = total;
    if (total > Log::kMaxLineBytes) {
        keep = Log::kMaxLineBytes;
        while (keep > 0 && continuesCharacter(byteAt(pieces, keep))) --keep;
    }
    std::string line;
    line.reserve(keep == total ? total : keep + kMarkerRoom);
    for (const auto piece : pieces) {
        if (line.size() == keep) break;
        line.append(piece.substr(0, keep - line.size()));
    }
    if (keep < total) line.append(Log::kCutMarker).append(std::to_string(total - keep)).append(" bytes]");
    return line;
}

Log& Log::shared() { return *instance().get(); }

void Log::reset() { instance().reset(); }

void Log::write(std::string line) {
    // A cut line is built anew: cutting in place would keep the whole allocation.
    // (Assigning it to `line` would not do either: a short text is copied into the old allocation.)
    const bool rebuild = line.size() > kMaxLineBytes || line.capacity() > kMaxLineBytes + kMarkerRoom;
    std::string kept = rebuild ? boundedLine({line}) : std::move(line);
    std::lock_guard lock(mutex_);
    if (echo_) std::fprintf(stderr, "%s\n", kept.c_str());
    if (lines_.size() == kKeptLines) lines_.pop_front();
    lines_.push_back(std::move(kept));
}

std::vector<std::string> Log::lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

std::size_t Log::heldBytes() const {
    std::lock_guard lock(mutex_);
    std::size_t bytes = 0;
    for (const auto& line : lines_) bytes += sizeof line + line.capacity();
    return bytes;
}

void Log::setEcho(bool echo) {
    std::lock_guard lock(mutex_);
    echo_ = echo;
}

}  // namespace platform
