#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <memory>

#include "platform/core/ProcessWide.h"

namespace platform {

namespace {
SharedInstance<NotificationCenter>& instance() {
    static SharedInstance<NotificationCenter> shared;
    return shared;
}
}  // namespace

NotificationCenter& NotificationCenter::defaultCenter() { return *instance().get(); }

void NotificationCenter::reset() { instance().reset(); }

void NotificationCenter::addObserver(const void* owner, std::string name, Handler handler) {
    std::lock_guard lock(mutex_);
    entries_.push_back({owner, std::move(name), std::move(handler), ++serial_});
}

void NotificationCenter::removeObserver(const void* owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
}

void NotificationCenter::post(const std::string& name, const void* sender) {
    std::vector<std::pair<std::uint64_t, Handler>> targets;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_)
            if (e.name == name) targets.emplace_back(e.serial, e.handler);
    }
    for (auto& [serial, handler] : targets) {
        // An observer removed by an earlier handler of this post is not called.
        bool live;
        {
            std::lock_guard lock(mutex_);
            live = std::any_of(entries_.begin(), entries_.end(), [s = serial](const Entry& e) { return e.serial == s; });
        }
        if (live) handler(name, sender);
    }
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
}

}  // namespace platform
