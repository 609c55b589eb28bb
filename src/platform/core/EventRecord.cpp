/*
 * Keeps one lazily made, test-replaceable EventRecord: add numbers each event under the mutex and
 * trims the deque to the newest kKeptEvents, while events copies them out in order.
 */
#include "platform/core/EventRecord.h"

#include "platform/core/KeepLatest.h"
#include "platform/core/Log.h"
#include "platform/core/ProcessWide.h"

namespace platform {

namespace {
SharedInstance<EventRecord>& instance() {
    static SharedInstance<EventRecord> shared;
    return shared;
}
}  // namespace

EventRecord& EventRecord::shared() { return *instance().get(); }

void EventRecord::reset() { instance().reset(); }

void EventRecord::add(std::string name, std::string_view detail, std::weak_ptr<const void> subject) {
    // The detail is cut before the lock is taken, so that copy holds up no other thread.
    Event event{0, std::move(name), boundedLine({detail}), std::move(subject)};
    std::lock_guard lock(mutex_);
    event.sequence = ++added_;
    keepLatest(events_, std::move(event), kKeptEvents);
}

std::vector<Event> EventRecord::events() const {
    std::lock_guard lock(mutex_);
    return {events_.begin(), events_.end()};
}

}  // namespace platform
