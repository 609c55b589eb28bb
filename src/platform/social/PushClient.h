#pragma once
// Simulated push-notification service client. The app starts it, hands it a
// re-registration closure, the launch options, the account and device tokens,
// and the notifications it receives; the driver reads what it was given and
// can put it in the unregistered state. Lists are bounded.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/social/BoundedQueue.h"
#include "platform/social/SecretMark.h"
#include "platform/ui/Application.h"

namespace platform::social {

struct RegisteredDevice {
    std::string account;
    std::string deviceToken;  // bytes as the platform gave them
};

struct PushRecord {
    bool started = false;
    std::optional<std::uint32_t> accessId;
    SecretMark accessKey;
    bool registered = false;  // left the unregistered state through a re-registration closure
    bool unregistered = false;
    int closureRuns = 0;
    std::optional<ui::LaunchOptions> launchOptions;
    std::optional<std::string> account;
    std::vector<RegisteredDevice> devices;
    std::vector<ui::NotificationPayload> notifications;
    // The app's calls in order, by name ("start", "setReRegistration", "isUnregistered",
    // "handleLaunching", "setAccount", "registerDevice", "handleReceiveNotification").
    std::vector<std::string> calls;
};

class PushClient {
public:
    static constexpr std::size_t kKeptHistory = 32;
    static constexpr std::size_t kKeptCalls = 64;

    static PushClient& shared();
    static void reset();

    // App face.
    void start(std::uint32_t accessId, std::string_view accessKey);
    // Records the registered state, then runs the closure once on a worker thread.
    void setReRegistration(std::function<void()> closure);
    bool isUnregistered() const;
    void handleLaunching(const ui::LaunchOptions& options);
    void setAccount(std::string account);
    void registerDevice(std::string deviceToken);
    void handleReceiveNotification(const ui::NotificationPayload& notification);

    // Driver face.
    void setUnregistered(bool unregistered);
    PushRecord record() const;

private:
    mutable std::mutex mutex_;
    PushRecord record_;
    BoundedQueue<RegisteredDevice> devices_{kKeptHistory};
    BoundedQueue<ui::NotificationPayload> notifications_{kKeptHistory};
    mutable BoundedQueue<std::string> calls_{kKeptCalls};
};

}  // namespace platform::social
