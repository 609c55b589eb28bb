/*
 * Each registration is shared between a per-name list and a per-owner list. Removal marks it not
 * live and sweeps the name's list only now and then. Post copies the live ones under the lock and
 * calls them after releasing it, checking live again before each call, so a handler can add or
 * remove observers without taking the mutex twice.
 */
#include "platform/core/NotificationCenter.h"

#include <algorithm>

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
    // The name is copied here because it is moved into byName_ below.
    auto registration = std::make_shared<Registration>(name, std::move(handler));
    byOwner_[owner].push_back(registration);
    byName_[std::move(name)].registrations.push_back(std::move(registration));
}

void NotificationCenter::removeObserver(const void* owner) {
    std::lock_guard lock(mutex_);
    const auto owned = byOwner_.find(owner);
    if (owned == byOwner_.end()) return;
    for (const auto& registration : owned->second) {
        registration->live.store(false, std::memory_order_release);
        const auto found = byName_.find(registration->name);
        auto& observers = found->second;
        // The sweep runs once removed reaches half: with 4 registrations the second removal makes
        // 2*2 >= 4, erasing both dead ones and resetting the count.
        if (++observers.removed * 2 < observers.registrations.size()) continue;
        std::erase_if(observers.registrations, [](const auto& each) { return !each->live.load(std::memory_order_relaxed); });
        observers.removed = 0;
        if (observers.registrations.empty()) byName_.erase(found);
    }
    byOwner_.erase(owned);
}

void NotificationCenter::post(const std::string& name, const void* sender) {
    Registrations targets;
    {
        std::lock_guard lock(mutex_);
        const auto found = byName_.find(name);
        if (found == byName_.end()) return;
        // Removed counts dead entries not yet swept, so size minus removed is the live count to
        // reserve.
        targets.reserve(found->second.registrations.size() - found->second.removed);
        for (const auto& registration : found->second.registrations)
            if (registration->live) targets.push_back(registration);
    }
    for (const auto& target : targets)
        if (target->live.load(std::memory_order_acquire)) target->handler(name, sender);
}

std::size_t NotificationCenter::observerCount(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto found = byName_.find(name);
    return found == byName_.end() ? 0 : found->second.registrations.size() - found->second.removed;
}

}  // namespace platform
