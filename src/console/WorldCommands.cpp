// Commands for what lies over the pages (alerts, the share sheet, the photo
// browser) and for the outside world (network, WeChat, the share client).
#include <map>

#include "console/ArgReaders.h"
#include "console/Commands.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/social/WeChatLibrary.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ShareSheet.h"
#include "web/PercentCoding.h"

namespace console {

namespace ui = platform::ui;
namespace social = platform::social;

namespace {

// Runs `press` on the shown share sheet.
CommandResult onShareSheet(const std::function<bool(ui::ShareSheet&)>& press) {
    // Only a ShareSheet that is the top overlay and currently shown accepts a press; a sheet that
    // is present but closing is refused.
    const auto sheet = ui::Application::shared().topOverlay<ui::ShareSheet>();
    if (!sheet || !sheet->isShown()) return "no share sheet is shown";
    // press returns false when the sheet did not close, and that is reported as an error;
    // std::nullopt is success.
    if (!press(*sheet)) return "the share sheet stays open";
    return std::nullopt;
}

// The four named words map to the social share-state constants. Any other word must read as an
// integer, which is passed on as a raw state number.
std::optional<int> shareState(const std::string& word, std::string& error) {
    static const std::map<std::string, int> kStates{{"begin", social::ShareStateBegin},
                                                    {"success", social::ShareStateSuccess},
                                                    {"fail", social::ShareStateFail},
                                                    {"cancel", social::ShareStateCancel}};
    if (const auto named = kStates.find(word); named != kStates.end()) return named->second;
    const auto number = readInteger(word, error);
    if (!number) return std::nullopt;
    return static_cast<int>(*number);
}

// The pairs are copied into a std::map, so keys come out sorted and a repeated key keeps only its
// first value.
std::optional<std::map<std::string, std::string>> userRecord(const std::vector<std::string>& words, std::string& error) {
    const auto pairs = readKeyValues(words, error);
    if (!pairs) return std::nullopt;
    return std::map<std::string, std::string>(pairs->begin(), pairs->end());
}

}  // namespace

void Commands::addOverlayCommands() {
    // The index is only checked for being an integer here; whether such a button exists is left to
    // the sheet's pressButton.
    add("share-button", "N", "press button N of the share sheet", 1, 1, [](const CommandArgs& args) -> CommandResult {
        std::string error;
        const auto index = readInteger(args.words[0], error);
        if (!index) return error;
        return onShareSheet([&](ui::ShareSheet& sheet) { return sheet.pressButton(static_cast<int>(*index)); });
    });
    add("share-cancel", "", "press the share sheet's cancel button", 0, 0,
        [](const CommandArgs&) { return onShareSheet([](ui::ShareSheet& sheet) { return sheet.pressCancel(); }); });
    add("share-outside", "", "tap outside the share sheet", 0, 0,
        [](const CommandArgs&) { return onShareSheet([](ui::ShareSheet& sheet) { return sheet.tapOutside(); }); });
    add("alert-button", "N [TEXT]", "press button N of the top alert, typing TEXT into its field first", 1, 2,
        [](const CommandArgs& args) -> CommandResult {
        std::string error;
        const auto index = readInteger(args.words[0], error);
        if (!index) return error;
        // With TEXT, the text is typed into the top HandlerAlert before any button is pressed. The
        // command stops there if that alert has no text field.
        if (args.words.size() == 2) {
            const auto alert = ui::Application::shared().topOverlay<ui::HandlerAlert>();
            if (!alert || !alert->typeText(args.words[1])) return "the top alert has no text field";
        }
        // A negative index is rejected before the cast to size_t, where it would wrap to a huge
        // value.
        if (*index < 0 || !ui::pressAlertButton(static_cast<std::size_t>(*index))) return "no alert with button " + args.words[0];
        return std::nullopt;
    });
    add("close-browser", "", "close the photo browser", 0, 0, [](const CommandArgs&) -> CommandResult {
        // Fails when no PhotoBrowser is the top overlay.
        const auto browser = ui::Application::shared().topOverlay<ui::PhotoBrowser>();
        if (!browser) return "no photo browser is shown";
        browser->close();
        return std::nullopt;
    });
}

void Commands::addWorldCommands() {
    add("network", "none|wifi|wwan", "the reachability monitor reports the connection", 1, 1,
        [](const CommandArgs& args) -> CommandResult {
            using platform::device::NetworkStatus;
            // The word must match one of the three exactly. The status is reported through
            // SimulatedNetwork, which networkJson reads back as "connection".
            static const std::map<std::string, NetworkStatus> kStatus{
                {"none", NetworkStatus::NotReachable}, {"wifi", NetworkStatus::ReachableViaWiFi},
                {"wwan", NetworkStatus::ReachableViaWWAN}};
            const auto status = kStatus.find(args.words[0]);
            if (status == kStatus.end()) return "expected none, wifi or wwan";
            platform::device::SimulatedNetwork::report(status->second);
            return std::nullopt;
        });
    add("wechat", "installed|api yes|no", "WeChat is installed / supports the library's interface, or not", 2, 2,
        [this](const CommandArgs& args) -> CommandResult {
            std::string error;
            // yes/no is parsed before the first word is checked, so a bad value is reported even
            // when the first word is also wrong.
            const auto value = readYesNo(args.words[1], error);
            if (!value) return error;
            const auto library = social::WeChatLibrary::shared();
            // Both the library and facts_ are updated because stateJson reads the "wechat" entry
            // from the console facts, not from the library.
            if (args.words[0] == "installed") {
                library->setInstalled(*value);
                facts_.wechatInstalled = *value;
            } else if (args.words[0] == "api") {
                library->setSupportsApi(*value);
                facts_.wechatApi = *value;
            } else {
                return "expected installed or api";
            }
            return std::nullopt;
        });
    add("share-result", "STATE [CODE [DESCRIPTION...]]",
        "the share client answers the oldest pending share; STATE: success, fail, cancel, begin or a number", 1,
        std::nullopt, [](const CommandArgs& args) -> CommandResult {
            std::string error;
            const auto state = shareState(args.words[0], error);
            if (!state) return error;
            // CODE defaults to 0 when omitted.
            long long code = 0;
            if (args.words.size() > 1) {
                const auto read = readInteger(args.words[1], error);
                if (!read) return error;
                code = *read;
            }
            std::optional<std::string> description;
            if (args.words.size() > 2) {
                // DESCRIPTION keeps its inner spacing: it is cut from the raw rest of the line
                // after the state word, then after the code word, and leading spaces are skipped.
                // A rest of "fail -3  disk  full" gives "disk  full".
                const std::string afterState = args.rest.substr(args.rest.find(args.words[0]) + args.words[0].size());
                const std::string afterCode = afterState.substr(afterState.find(args.words[1]) + args.words[1].size());
                description = afterCode.substr(afterCode.find_first_not_of(" \t"));
            }
            // Fails when the client has no pending share; otherwise the oldest pending one is
            // answered with this state, code and description.
            if (!social::ShareServiceClient::shared().reportShareResult(*state, static_cast<int>(code), description))
                return "no share is pending";
            return std::nullopt;
        });
    add("login-ok", "KEY=VALUE...", "the WeChat log-in succeeds with this user record (values percent-decoded)", 0,
        std::nullopt, [](const CommandArgs& args) -> CommandResult {
            std::string error;
            auto record = userRecord(args.words, error);
            // Pairs that cannot be read stop the command with readKeyValues' error, before any
            // log-in is reported.
            if (!record) return error;
            if (!social::ShareServiceClient::shared().reportLogin(true, std::move(*record))) return "no log-in is pending";
            return std::nullopt;
        });
    add("login-fail", "", "the WeChat log-in fails", 0, 0, [](const CommandArgs&) -> CommandResult {
        // Like login-ok, this fails when the client has no pending log-in.
        if (!social::ShareServiceClient::shared().reportLogin(false)) return "no log-in is pending";
        return std::nullopt;
    });
}

}  // namespace console
