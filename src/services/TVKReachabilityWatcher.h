#pragma once
// The process-wide network-status watcher. It follows the reachability monitor,
// keeps the status pages are told ("0" none, "1" mobile network, "2" Wi-Fi) and
// re-posts every report as "kNetworkReachabilityChangedNotificationToWebView".
#include <memory>
#include <optional>
#include <string>

#include "platform/device/ReachabilityMonitor.h"

inline const std::string kNetworkReachabilityChangedNotificationToWebView = "kNetworkReachabilityChangedNotificationToWebView";

class TVKReachabilityWatcher {
public:
    static std::shared_ptr<TVKReachabilityWatcher> sharedWatcher();
    static void resetShared();
    ~TVKReachabilityWatcher();

    void startListening();
    void stopListening();
    void checkNetworkStatus();

    bool internetActive() const { return internetActive_; }
    const std::optional<std::string>& netstatus() const { return netstatus_; }
    bool listening() const { return listening_; }

private:
    TVKReachabilityWatcher() = default;
    bool internetActive_ = true;
    std::optional<std::string> netstatus_;
    std::shared_ptr<platform::device::ReachabilityMonitor> internetReachable_;
    bool listening_ = false;
};
