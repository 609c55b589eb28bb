#pragma once
// The platform log: free text, one line per event. Lines are kept so the
// console and tests can read them; echoing to standard error is optional.
// Memory stays bounded: the newest lines are kept, and a line longer than
// kMaxLineBytes is cut there with a marker saying how many bytes went.
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class Log {
public:
    static constexpr std::size_t kMaxLineBytes = 2048;
    static constexpr const char* kCutMarker = " ...[cut ";

    static Log& shared();
    static void reset();

    void write(std::string line);
    std::vector<std::string> lines() const;
    void setEcho(bool echo);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    bool echo_ = false;
};

inline void log(std::string line) { Log::shared().write(std::move(line)); }

}  // namespace platform
