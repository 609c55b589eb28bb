/*
 * Builds the alert and event parts of the console's JSON state from the shared application and the
 * shared event record. Alerts come from two sources: the overlays on screen now that carry an
 * alert record, and the history of every alert shown, and both go through the same conversion. For
 * events, the addresses of all screens on the shown tab set's stacks and on the launch stack are
 * gathered once. Each event's subject is then matched against those screens to name its page.
 */
#include "console/RecordState.h"

#include <utility>
#include <vector>

#include "console/JsonValues.h"
#include "console/PageAddress.h"
#include "console/PageParts.h"
#include "platform/core/EventRecord.h"
#include "platform/ui/Application.h"

namespace console {

using nlohmann::json;
namespace ui = platform::ui;

namespace {

// Each named case returns; "?" covers any value outside them.
const char* buttonStyle(ui::AlertButtonKind kind) {
    switch (kind) {
        case ui::AlertButtonKind::Default: return "default";
        case ui::AlertButtonKind::Destructive: return "destructive";
        case ui::AlertButtonKind::Cancel: return "cancel";
    }
    return "?";
}

json lookJson(const ui::AlertAppearance& look) {
    return {{"shadowRadius", look.shadowRadius},
            {"background", colourJson(look.background)},
            {"titleColour", colourJson(look.titleColour)},
            {"titleFontSize", look.titleFontSize},
            {"messageColour", colourJson(look.messageColour)},
            {"messageFontSize", look.messageFontSize},
            {"buttonFontSize", look.buttonFontSize},
            {"cornerRadius", look.cornerRadius},
            {"transitionStyle", look.transitionStyle}};
}

json alertJson(const ui::AlertRecord& record) {
    json titles = json::array(), styles = json::array();
    for (const auto& button : record.buttons) {
        titles.push_back(button.title);
        styles.push_back(buttonStyle(button.kind));
    }
    // Titles and styles are parallel arrays, so the style at index i belongs to the button at
    // index i. A missing look becomes null, while a missing text field leaves its key out.
    json alert = {{"title", record.title},
                  {"message", record.message},
                  {"buttons", titles},
                  {"buttonStyles", styles},
                  {"look", record.look ? lookJson(*record.look) : json(nullptr)}};
    if (record.textField) alert["textField"] = *record.textField;
    return alert;
}

// True when both pointers share one control block, so an aliasing pointer to a page and the page
// itself count as the same object whatever their types.
bool sameOwner(const std::shared_ptr<const void>& a, const std::shared_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

using AddressedScreens = std::vector<std::pair<std::string, std::shared_ptr<ui::ViewController>>>;

void addStack(AddressedScreens& out, const std::shared_ptr<ui::NavigationController>& stack, const std::string& name) {
    if (!stack) return;
    const auto& screens = stack->viewControllers();
    // Addresses take the form "NAME/INDEX", with index 0 at the bottom of the stack: the third
    // screen of the second tab is "tab:1/2".
    for (std::size_t i = 0; i < screens.size(); ++i) out.emplace_back(name + "/" + std::to_string(i), screens[i]);
}

// Every screen on the shown page sets' stacks with its address.
AddressedScreens addressedScreens() {
    AddressedScreens out;
    if (const auto tabs = shownTabSet()) {
        const auto& controllers = tabs->viewControllers();
        for (std::size_t i = 0; i < controllers.size(); ++i)
            addStack(out, std::dynamic_pointer_cast<ui::NavigationController>(controllers[i]), "tab:" + std::to_string(i));
    }
    addStack(out, shownLaunchStack(), "launch");
    return out;
}

// The address of the page an event happened to (the page, or its web view); null
// when the page is no longer on a stack.
json pageOf(const std::weak_ptr<const void>& subject, const AddressedScreens& screens) {
    // A subject that no longer exists gives null at once.
    const auto locked = subject.lock();
    if (!locked) return nullptr;
    // Screens are checked in order, tabs before the launch stack, and the first match wins; a
    // subject that is a page's loaded web view is matched to that page.
    for (const auto& [address, screen] : screens) {
        if (sameOwner(locked, screen)) return address;
        const auto web = PageParts::of(screen).loadedWebView();
        if (web && sameOwner(locked, web)) return address;
    }
    return nullptr;
}

}  // namespace

void addAlertState(json& state) {
    const auto& application = ui::Application::shared();
    json shown = json::array();
    for (const auto& overlay : application.overlays())
        if (const auto record = overlay->alertRecord()) shown.push_back(alertJson(*record));
    state["alerts"] = std::move(shown);
    json history = json::array();
    for (const auto& record : application.shownAlerts()) history.push_back(alertJson(record));
    state["alertHistory"] = std::move(history);
    const auto& kindLook = application.alertKindLook();
    // Only the shadow radius and background of the kind look are reported, unlike the full look
    // given for each alert.
    state["alertKindLook"] = kindLook ? json{{"shadowRadius", kindLook->shadowRadius},
                                             {"background", colourJson(kindLook->background)}}
                                      : json(nullptr);
}

void addEventState(json& state) {
    // Gathered once per call rather than once per event, so each event names the page where its
    // subject sits now, not where it sat when the event happened.
    const auto screens = addressedScreens();
    json events = json::array();
    for (const auto& event : platform::EventRecord::shared().events())
        events.push_back({{"sequence", event.sequence},
                          {"event", event.name},
                          {"detail", event.detail},
                          {"page", pageOf(event.subject, screens)}});
    state["events"] = std::move(events);
}

}  // namespace console
