// Push notifications: starting the push client, registering with the platform
// and handing the device token and received notifications to the client.
#include <charconv>

#include "app/Globals.h"
#include "app/LQAppDelegate.h"
#include "app/PushRegistration.h"
#include "platform/device/DeviceInfo.h"
#include "platform/runloop/RunLoop.h"
#include "platform/social/PushClient.h"

namespace ui = platform::ui;
namespace social = platform::social;

namespace {

std::uint32_t accessIdNumber(const std::string& text) {
    std::uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

void LQAppDelegate::setupPushWithOptions(const ui::LaunchOptions& options) {
    auto& push = social::PushClient::shared();
    push.start(accessIdNumber(settings_.pushAccessId), settings_.pushAccessKey);
    if (loadIntegerDefault("DisableRemoteNotification") == 0) {
        // The client may run this on a thread of its own; the platform is asked on the main thread.
        push.setReRegistration([] {
            platform::performOnMain(
                [] {
                    if (social::PushClient::shared().isUnregistered()) return;
                    if (platform::device::DeviceInfo::current().systemVersionNumber() < 8) registerPushWithTypes();
                    else registerPushWithSettings();
                },
                false);
        });
    }
    push.handleLaunching(options);
}

void LQAppDelegate::didRegisterForRemoteNotifications(ui::Application&, const std::string& deviceToken) {
    auto& push = social::PushClient::shared();
    push.setAccount(gStrToken);
    push.registerDevice(deviceToken);
}

void LQAppDelegate::didReceiveRemoteNotification(ui::Application&, const ui::NotificationPayload& notification) {
    social::PushClient::shared().handleReceiveNotification(notification);
}

void LQAppDelegate::handleActionWithIdentifier(ui::Application&, const std::string&, const ui::NotificationPayload&,
                                               std::function<void()> completion) {
    if (completion) completion();
}
