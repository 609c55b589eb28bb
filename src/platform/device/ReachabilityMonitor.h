#pragma once
// The reachability monitor: the device's internet connection, simulated. A
// started monitor posts "kNetworkReachabilityChangedNotification" (itself as
// sender) on the main run loop whenever the driver reports the connection, also
// when the report repeats the previous status. A released monitor stops reporting.
#include <memory>
#include <string>

namespace platform::device {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

inline const std::string kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

class ReachabilityMonitor : public std::enable_shared_from_this<ReachabilityMonitor> {
public:
    static std::shared_ptr<ReachabilityMonitor> forInternetConnection();
    ~ReachabilityMonitor();
    ReachabilityMonitor(const ReachabilityMonitor&) = delete;
    ReachabilityMonitor& operator=(const ReachabilityMonitor&) = delete;

    bool startNotifier();
    bool started() const { return started_; }
    NetworkStatus currentStatus() const;

private:
    ReachabilityMonitor() = default;
    bool started_ = false;
};

// Driver face: the simulated connection.
class SimulatedNetwork {
public:
    static NetworkStatus status();
    // Sets the connection and lets every started monitor report it.
    static void report(NetworkStatus status);
    static void reset();
    static std::size_t startedMonitors();
};

}  // namespace platform::device
