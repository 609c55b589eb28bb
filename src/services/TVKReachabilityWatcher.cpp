/*
 * Keeps one watcher in a namespace-level shared_ptr. Once startListening has run, each
 * reachability notification becomes a stored status and a re-post for pages. startListening
 * registers the observer once but replaces and restarts the monitor on every call. stopListening
 * removes the observer and leaves the monitor in place. checkNetworkStatus does nothing before the
 * first startListening.
 */
#include "services/TVKReachabilityWatcher.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

using platform::NotificationCenter;
using platform::device::NetworkStatus;

namespace {
std::shared_ptr<TVKReachabilityWatcher> gWatcher;
}

std::shared_ptr<TVKReachabilityWatcher> TVKReachabilityWatcher::sharedWatcher() {
    // Uses new rather than make_shared because the constructor is private.
    if (!gWatcher) gWatcher = std::shared_ptr<TVKReachabilityWatcher>(new TVKReachabilityWatcher());
    return gWatcher;
}

void TVKReachabilityWatcher::resetShared() { gWatcher.reset(); }

// The registered lambda captures this, so the observer is removed before the object goes.
TVKReachabilityWatcher::~TVKReachabilityWatcher() { NotificationCenter::defaultCenter().removeObserver(this); }

void TVKReachabilityWatcher::startListening() {
    // One registration however often the application becomes active.
    if (!listening_) {
        NotificationCenter::defaultCenter().addObserver(this, platform::device::kReachabilityChangedNotification,
                                                        [this](const std::string&, const void*) { checkNetworkStatus(); });
        listening_ = true;
    }
    // Each call builds a fresh monitor, and the previous one is released unless held elsewhere.
    internetReachable_ = platform::device::ReachabilityMonitor::forInternetConnection();
    internetReachable_->startNotifier();
}

void TVKReachabilityWatcher::stopListening() {
    NotificationCenter::defaultCenter().removeObserver(this);
    listening_ = false;
}

void TVKReachabilityWatcher::checkNetworkStatus() {
    if (!internetReachable_) return;
    switch (internetReachable_->currentStatus()) {
        case NetworkStatus::NotReachable:
            platform::log("The internet is down.");
            internetActive_ = false;
            netstatus_ = "0";
            break;
        case NetworkStatus::ReachableViaWiFi:
            platform::log("The internet is working via WIFI.");
            internetActive_ = true;
            netstatus_ = "2";
            break;
        case NetworkStatus::ReachableViaWWAN:
            platform::log("The internet is working via WWAN.");
            internetActive_ = true;
            netstatus_ = "1";
            break;
    }
    // Posted after every check, even when the status is unchanged. A status outside the three
    // cases leaves the fields as they were but still posts.
    NotificationCenter::defaultCenter().post(kNetworkReachabilityChangedNotificationToWebView);
}
