/*
 * Simulates internet reachability as one status shared by all monitors and set by the driver
 * through SimulatedNetwork::report. Started monitors are registered as weak pointers. Each report
 * posts one task per live monitor to the main run loop, and that task posts the change
 * notification with the monitor as sender. gMutex guards both the status and the registry.
 */
#include "platform/device/ReachabilityMonitor.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"

namespace platform::device {

namespace {
std::mutex gMutex;
NetworkStatus gStatus = NetworkStatus::ReachableViaWiFi;
std::vector<std::weak_ptr<ReachabilityMonitor>> gStarted;
}  // namespace

std::shared_ptr<ReachabilityMonitor> ReachabilityMonitor::forInternetConnection() {
    return std::shared_ptr<ReachabilityMonitor>(new ReachabilityMonitor());
}

ReachabilityMonitor::~ReachabilityMonitor() {
    std::lock_guard lock(gMutex);
    std::erase_if(gStarted, [](const std::weak_ptr<ReachabilityMonitor>& m) { return m.expired(); });
}

// Always succeeds; a second call does not register the monitor again.
bool ReachabilityMonitor::startNotifier() {
    std::lock_guard lock(gMutex);
    if (!started_) {
        started_ = true;
        gStarted.push_back(weak_from_this());
    }
    return true;
}

NetworkStatus ReachabilityMonitor::currentStatus() const {
    std::lock_guard lock(gMutex);
    return gStatus;
}

NetworkStatus SimulatedNetwork::status() {
    std::lock_guard lock(gMutex);
    return gStatus;
}

void SimulatedNetwork::report(NetworkStatus status) {
    std::vector<std::shared_ptr<ReachabilityMonitor>> monitors;
    {
        std::lock_guard lock(gMutex);
        gStatus = status;
        for (const auto& weak : gStarted)
            if (auto monitor = weak.lock()) monitors.push_back(monitor);
    }
    // Tasks are posted after the lock is released and hold only a weak pointer, so a monitor
    // released before the main run loop reaches the task posts nothing.
    for (const auto& monitor : monitors) {
        std::weak_ptr<ReachabilityMonitor> weak = monitor;
        RunLoop::main().post([weak] {
            if (auto live = weak.lock()) NotificationCenter::defaultCenter().post(kReachabilityChangedNotification, live.get());
        });
    }
}

void SimulatedNetwork::reset() {
    std::lock_guard lock(gMutex);
    gStatus = NetworkStatus::ReachableViaWiFi;
    gStarted.clear();
}

std::size_t SimulatedNetwork::startedMonitors() {
    std::lock_guard lock(gMutex);
    return std::count_if(gStarted.begin(), gStarted.end(), [](const auto& m) { return !m.expired(); });
}

}  // namespace platform::device
