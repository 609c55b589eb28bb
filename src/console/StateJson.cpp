// The whole client's state as JSON.
#include "console/StateJson.h"

#include "console/LifeCycleState.h"

#include "console/ClientRecords.h"

#include "console/JsonValues.h"
#include "console/ServiceState.h"

#include "console/PageAddress.h"
#include "console/PictureState.h"
#include "console/RecordState.h"
#include "platform/core/Log.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/runloop/RunLoop.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/social/StatisticsClient.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ShareSheet.h"
#include "services/QLBShare.h"
#include "services/TVKReachabilityWatcher.h"

namespace console {

using nlohmann::json;
namespace ui = platform::ui;
namespace social = platform::social;

namespace {

// Gives one pageJson entry per view controller, from the bottom of the stack up.
json stackJson(const ui::NavigationController& stack) {
    json pages = json::array();
    for (const auto& screen : stack.viewControllers()) pages.push_back(pageJson(screen));
    return pages;
}

// Gives null when no tab set is shown. Titles and images come from drawnTabs, which may be shorter
// than the controller list; tabs past its end get a null title and image.
json tabsJson(const std::shared_ptr<ui::TabBarController>& tabs) {
    if (!tabs) return nullptr;
    const auto drawn = tabs->drawnTabs();
    json out = json::array();
    const auto& controllers = tabs->viewControllers();
    for (std::size_t i = 0; i < controllers.size(); ++i) {
        // A tab whose controller is not a NavigationController gets a one-screen stack holding
        // that controller, and null for navigationBarHidden.
        const auto stack = std::dynamic_pointer_cast<ui::NavigationController>(controllers[i]);
        out.push_back({{"title", i < drawn.size() ? json(drawn[i].title) : json(nullptr)},
                       {"image", i < drawn.size() ? json(drawn[i].image) : json(nullptr)},
                       {"navigationBarHidden", stack ? json(stack->navigationBar().hidden) : json(nullptr)},
                       {"stack", stack ? stackJson(*stack) : json::array({pageJson(controllers[i])})}});
    }
    return out;
}

json launchJson(const std::shared_ptr<ui::NavigationController>& stack) {
    if (!stack) return nullptr;
    return {{"navigationBarHidden", stack->navigationBar().hidden}, {"stack", stackJson(*stack)}};
}

// A shown tab set takes precedence over a launch stack when both exist.
std::string rootName() {
    if (shownTabSet()) return "tabs";
    if (shownLaunchStack()) return "launch";
    return "none";
}

json shareSheetJson(const ui::Application& application) {
    // Only a ShareSheet that is the top overlay is read; without one the entry is null.
    const auto sheet = application.topOverlay<ui::ShareSheet>();
    if (!sheet) return nullptr;
    json buttons = json::array();
    for (const auto& button : sheet->buttons()) buttons.push_back({{"title", button.title}, {"image", button.image}});
    return {{"title", sheet->title()}, {"cancel", sheet->cancelTitle()}, {"buttons", buttons}, {"shown", sheet->isShown()}};
}

json photoBrowserJson(const ui::Application& application) {
    const auto browser = application.topOverlay<ui::PhotoBrowser>();
    if (!browser) return nullptr;
    json pictures = json::array();
    // There is one entry per picture, in order, so index keeps pointing at the same position in
    // the list.
    for (const auto& picture : browser->pictures) pictures.push_back(optionalJson(picture));
    return {{"pictures", pictures}, {"index", browser->currentIndex}};
}

// A value outside the enum falls out of the switch and gives "?".
const char* sceneName(social::WeChatScene scene) {
    switch (scene) {
        case social::WeChatScene::All: return "all";
        case social::WeChatScene::Session: return "session";
        case social::WeChatScene::Timeline: return "timeline";
    }
    return "?";
}

// Keys, secrets and ids are shown only as whether they are set.
json qqJson(const std::optional<social::QQConnection>& connection) {
    // No configured connection gives null. The app id is reported by whether it is empty, and the
    // app key only by its set flag.
    if (!connection) return nullptr;
    return {{"appIdSet", !connection->appId.empty()}, {"appKeySet", connection->appKey.set}};
}

json registrationJson(const social::ShareRegistration& registration) {
    json weChat = json::array();
    for (const auto& c : registration.weChat)
        weChat.push_back({{"scene", sceneName(c.scene)}, {"appIdSet", !c.appId.empty()}, {"appSecretSet", c.appSecret.set}});
    return {{"registered", registration.registered},
            {"appKeySet", registration.appKey.set},
            {"weChat", weChat},
            {"qq", qqJson(registration.qq)},
            {"qZone", qqJson(registration.qZone)}};
}

// A share picture is a file attached to the record or an address handed on.
json pictureKind(const social::Attachment* picture) {
    // A null attachment gives null, and any kind other than File is reported as an address.
    if (!picture) return nullptr;
    return picture->kind == social::Attachment::Kind::File ? "file" : "address";
}

json shareClientJson() {
    const auto& client = social::ShareServiceClient::shared();
    json records = json::array();
    // Adds one record per share handed to the client. The picture source and pictureKind both come
    // from the record's image, and both are null when it has none.
    for (const auto& handed : client.handedShares()) {
        const auto& r = handed.record;
        records.push_back({{"target", handed.target},
                           {"title", r.title},
                           {"text", r.content},
                           {"link", r.url},
                           {"picture", r.image ? json(r.image->source) : json(nullptr)},
                           {"pictureKind", pictureKind(r.image.get())},
                           {"mediaType", r.mediaType}});
    }
    return {{"registration", registrationJson(client.registration())},
            {"pendingShares", client.pendingShareCount()},
            {"pendingLogins", client.pendingLoginCount()},
            {"records", records},
            {"cancelledAuths", client.cancelledAuths()}};
}

json statisticsJson() {
    // The app key is reported only through its set flag, and the report policy through its name.
    const auto s = social::StatisticsClient::shared().settings();
    return {{"started", s.started},
            {"appKeySet", s.appKey.set},
            {"channelId", optionalJson(s.channelId)},
            {"reportPolicy", social::reportPolicyName(s.reportPolicy)},
            {"crashReportEnabled", s.crashReportEnabled},
            {"debugOutput", s.debugOutput},
            {"wifiOnly", s.wifiOnly},
            {"sessionResumeInterval", s.sessionResumeInterval}};
}

// Any status outside these three gives "?".
const char* connectionName(platform::device::NetworkStatus status) {
    switch (status) {
        case platform::device::NetworkStatus::NotReachable: return "none";
        case platform::device::NetworkStatus::ReachableViaWiFi: return "wifi";
        case platform::device::NetworkStatus::ReachableViaWWAN: return "wwan";
    }
    return "?";
}

// connection comes from the simulated network status that the network command reports, while
// netstatus, internetActive and listening come from the shared reachability watcher.
json networkJson() {
    const auto watcher = TVKReachabilityWatcher::sharedWatcher();
    return {{"netstatus", optionalJson(watcher->netstatus())},
            {"internetActive", watcher->internetActive()},
            {"listening", watcher->listening()},
            {"connection", connectionName(platform::device::SimulatedNetwork::status())}};
}

}  // namespace

// Builds the object in a fixed order, and later steps depend on keys that earlier ones create;
// each add* helper writes its own keys into the same object.
json stateJson(const ConsoleFacts& facts) {
    auto& application = ui::Application::shared();
    const auto tabs = shownTabSet();
    const auto info = services::QLBShare::sharedHandler()->shareInfo();
    const auto& bar = application.statusBar();
    json state = json::object();
    state["root"] = rootName();
    // -1 marks "no tab set" for both selectedTab and shownTab. showText treats any index outside
    // the tabs array as no tab shown.
    state["selectedTab"] = tabs ? tabs->selectedIndex() : -1;
    state["shownTab"] = tabs ? tabs->shownIndex() : -1;
    // Null, not false, when no tab set is shown.
    state["tabBarHidden"] = tabs ? json(tabs->tabBarHidden()) : json(nullptr);
    state["tabs"] = tabsJson(tabs);
    // Both tabs and launch are written. When a tab is shown, showText prints that tab and ignores
    // launch.
    state["launch"] = launchJson(shownLaunchStack());
    state["statusBar"] = {{"hidden", bar.hidden}, {"animation", bar.lastAnimation}, {"networkActivity", bar.networkActivityIndicator}};
    // The stored UserAgent string from the standard defaults.
    state["userAgent"] = optionalJson(platform::store::UserDefaults::standard().stringForKey("UserAgent"));
    state["network"] = networkJson();
    addAlertState(state);
    addEventState(state);
    state["shareSheet"] = shareSheetJson(application);
    state["photoBrowser"] = photoBrowserJson(application);
    state["pasteboard"] = optionalJson(ui::Pasteboard::general().string());
    state["shareClient"] = shareClientJson();
    state["wechat"] = {{"installed", facts.wechatInstalled}, {"api", facts.wechatApi}};
    state["statistics"] = statisticsJson();
    // The shared handler's share info is reduced to its image, text, link and title through
    // shareJson.
    state["sharedShareInfo"] = shareJson(info.strShareImg, info.strShareText, info.strShareLink, info.strShareTitle);
    addServiceState(state);
    // Must follow addServiceState, which assigns the whole "qq" object; if it ran first, whatever
    // addTo wrote there would be replaced.
    facts.qq->addTo(state["qq"]);
    addLifeCycleState(state);
    addPictureState(state);
    addClientRecords(state);
    state["log"] = platform::Log::shared().lines();
    const auto& loop = platform::RunLoop::main();
    // Counts from the origin taken at start-up: a loop time of 12.5 with an origin of 10 reads
    // 2.5.
    state["clock"] = loop.now() - facts.clockOrigin;
    // Marks whether the main loop's clock is stepped by hand or follows real time.
    state["clockKind"] = loop.clock().isManual() ? "manual" : "real";
    // Null when no start-up time was recorded.
    state["startupMs"] = facts.startupMs ? json(*facts.startupMs) : json(nullptr);
    return state;
}

}  // namespace console
