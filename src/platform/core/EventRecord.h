#pragma once
// An ordered record of what the client did that a person would see happen:
// screens presented, dismissed and pushed over them, scripts run in pages,
// uploads sent and ended. Each event names its subject (the screen or view it
// happened to) weakly, so the record keeps nothing alive. Memory stays bounded:
// the newest kKeptEvents events are kept, each detail cut like a log line.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Event {
    std::uint64_t sequence = 0;  // counts from 1 since the start; gaps show events no longer kept
    std::string name;
    std::string detail;
    std::weak_ptr<const void> subject;
};

class EventRecord {
public:
    static constexpr std::size_t kKeptEvents = 1000;

    static EventRecord& shared();
    static void reset();

    void add(std::string name, std::string_view detail, std::weak_ptr<const void> subject);
    std::vector<Event> events() const;

private:
    mutable std::mutex mutex_;
    std::deque<Event> events_;
    std::uint64_t added_ = 0;
};

inline void recordEvent(std::string name, std::string_view detail, std::weak_ptr<const void> subject = {}) {
    EventRecord::shared().add(std::move(name), detail, std::move(subject));
}

}  // namespace platform
