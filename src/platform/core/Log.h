#pragma once
// The platform log: free text, one line per event. Lines are kept so the
// console and tests can read them; echoing to standard error is optional.
// Memory stays bounded: the newest kKeptLines lines are kept, and a line longer
// than kMaxLineBytes is cut there with a marker saying how many bytes went.
#include <deque>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Log {
public:
    static constexpr std::size_t kMaxLineBytes = 2048;
    static constexpr std::size_t kKeptLines = 10000;
    static constexpr const char* kCutMarker = " ...[cut ";

    static Log& shared();
    static void reset();

    void write(std::string line);
    std::vector<std::string> lines() const;
    // The memory the kept lines hold (their allocations, not only their text).
    std::size_t heldBytes() const;
    void setEcho(bool echo);

private:
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
    bool echo_ = false;
};

// The line `pieces` make together, cut at Log::kMaxLineBytes (never inside a
// character) as it is built: only the kept bytes are copied, and the line
// holds no more memory than its text. For lines that carry what pages send.
std::string boundedLine(std::initializer_list<std::string_view> pieces);

inline void log(std::string line) { Log::shared().write(std::move(line)); }

}  // namespace platform
