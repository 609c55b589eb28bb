/*
 * Builds the "application" and "push" objects of the state JSON from the shared application and
 * from a record taken from the shared push client. The access id and key appear only as whether
 * they are set, optional values become null, and each device token is given twice: as its raw
 * bytes and as lower-case hex.
 */
#include "console/LifeCycleState.h"

#include "platform/social/PushClient.h"
#include "platform/ui/Application.h"

namespace console {

namespace ui = platform::ui;
using nlohmann::json;

namespace {

// Inactive breaks out to the return after the switch, so both it and any value outside the three
// names print "inactive".
const char* stateName(ui::ApplicationState state) {
    switch (state) {
        case ui::ApplicationState::Active: return "active";
        case ui::ApplicationState::Background: return "background";
        case ui::ApplicationState::Inactive: break;
    }
    return "inactive";
}

// A token is bytes: lower-case hex shows every one of them.
std::string hexBytes(const std::string& bytes) {
    // Each byte becomes two digits, high nibble first; the cast to unsigned char keeps bytes above
    // 0x7F from giving a negative index. Example: bytes 0x0A 0xFF give "0aff".
    constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        hex.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
        hex.push_back(kHex[static_cast<unsigned char>(c) & 0x0F]);
    }
    return hex;
}

json pushJson() {
    const auto record = platform::social::PushClient::shared().record();
    json devices = json::array();
    for (const auto& device : record.devices)
        devices.push_back({{"account", device.account}, {"deviceToken", device.deviceToken}, {"deviceTokenHex", hexBytes(device.deviceToken)}});
    json notifications = json::array();
    for (const auto& notification : record.notifications) notifications.push_back(notification);
    return {{"started", record.started},
            {"accessIdSet", record.accessId.has_value()},
            {"accessKeySet", record.accessKey.set},
            {"registered", record.registered},
            {"unregistered", record.unregistered},
            {"closureRuns", record.closureRuns},
            {"launchOptions", record.launchOptions ? json(*record.launchOptions) : json(nullptr)},
            {"account", record.account ? json(*record.account) : json(nullptr)},
            {"devices", devices},
            {"notifications", notifications}};
}

}  // namespace

void addLifeCycleState(json& state) {
    const auto& application = ui::Application::shared();
    // Only the number of registration calls is given here, not the calls themselves.
    state["application"] = {{"state", stateName(application.state())},
                            {"badge", application.badgeNumber()},
                            {"openedUrls", application.openedUrls()},
                            {"registrationCalls", application.registrationCalls().size()}};
    state["push"] = pushJson();
}

}  // namespace console
