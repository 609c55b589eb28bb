/*
 * A process-wide PushClient logs each app call by name in a bounded queue and stores what it is
 * handed in record_, all under one mutex. The driver flips the unregistered flag and reads
 * everything back through record(), which builds a snapshot combining record_ with the bounded
 * device, notification and call queues.
 */
#include "platform/social/PushClient.h"

#include "platform/core/ProcessWide.h"
#include "platform/runloop/GlobalQueue.h"

namespace platform::social {

namespace {
SharedInstance<PushClient>& instance() {
    static SharedInstance<PushClient> shared;
    return shared;
}
}  // namespace

PushClient& PushClient::shared() { return *instance().get(); }

void PushClient::reset() { instance().reset(); }

void PushClient::start(std::uint32_t accessId, std::string_view accessKey) {
    std::lock_guard lock(mutex_);
    calls_.push("start");
    record_.started = true;
    record_.accessId = accessId;
    record_.accessKey = SecretMark::of(accessKey);
}

void PushClient::setReRegistration(std::function<void()> closure) {
    {
        std::lock_guard lock(mutex_);
        calls_.push("setReRegistration");
        record_.registered = true;
        record_.unregistered = false;
        ++record_.closureRuns;
    }
    // The closure is handed to dispatchGlobal after the lock is released, so it may call back into
    // the client. A null closure still counts in closureRuns.
    if (closure) platform::dispatchGlobal(std::move(closure));
}

bool PushClient::isUnregistered() const {
    std::lock_guard lock(mutex_);
    // The call log is mutable so that this const query can log itself like the other app calls.
    calls_.push("isUnregistered");
    return record_.unregistered;
}

void PushClient::handleLaunching(const ui::LaunchOptions& options) {
    std::lock_guard lock(mutex_);
    calls_.push("handleLaunching");
    record_.launchOptions = options;
}

void PushClient::setAccount(std::string account) {
    std::lock_guard lock(mutex_);
    calls_.push("setAccount");
    record_.account = std::move(account);
}

void PushClient::registerDevice(std::string deviceToken) {
    std::lock_guard lock(mutex_);
    calls_.push("registerDevice");
    // A device registered before setAccount is recorded with an empty account.
    devices_.push({record_.account.value_or(""), std::move(deviceToken)});
}

void PushClient::handleReceiveNotification(const ui::NotificationPayload& notification) {
    std::lock_guard lock(mutex_);
    calls_.push("handleReceiveNotification");
    notifications_.push(notification);
}

void PushClient::setUnregistered(bool unregistered) {
    std::lock_guard lock(mutex_);
    record_.unregistered = unregistered;
}

PushRecord PushClient::record() const {
    std::lock_guard lock(mutex_);
    PushRecord copy = record_;
    // The lists in record_ itself stay empty; the copy fills them from the queues, oldest first.
    copy.devices.assign(devices_.items().begin(), devices_.items().end());
    copy.notifications.assign(notifications_.items().begin(), notifications_.items().end());
    copy.calls.assign(calls_.items().begin(), calls_.items().end());
    return copy;
}

}  // namespace platform::social
