// Commands for the settings screen and the QQ clients: select a settings row,
// say which notification types the user allows, and play the QQ app and its
// servers for the user object's log-in.
#include <algorithm>
#include <climits>

#include "console/ArgReaders.h"
#include "console/Commands.h"
#include "console/PageAddress.h"
#include "platform/core/WallClock.h"
#include "platform/social/QQClients.h"
#include "platform/ui/Application.h"
#include "web/SettingsViewController.h"

namespace console {

namespace social = platform::social;

namespace {

// Accepts only 0 to 1000; "-1" and "1001" are refused with the word quoted, so the cast to int
// cannot overflow.
std::optional<int> readSmallInteger(const std::string& word, std::string& error) {
    const auto value = readInteger(word, error);
    if (!value) return std::nullopt;
    if (*value < 0 || *value > 1000) {
        error = "'" + word + "' is out of range";
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// Runs `play` on the QQ session client of the latest log-in.
CommandResult onQQSession(const std::function<bool(social::QQSessionClient&)>& play, const std::string& nothing) {
    // Acts on the most recent log-in's session client; if none was ever made, the command says so
    // and `play` does not run.
    const auto session = social::QQSessionClient::latest();
    if (!session) return "no QQ session client has been made";
    // `play` answers false when the session has nothing for it to act on, and the caller's message
    // for that case is returned.
    if (!play(*session)) return nothing;
    return std::nullopt;
}

}  // namespace

void Commands::addServiceCommands() {
    add("settings-row", "ROW [SECTION]", "the user taps row ROW of the settings screen on top", 1, 2,
        [](const CommandArgs& args) -> CommandResult {
            std::string error;
            const auto row = readSmallInteger(args.words[0], error);
            // The section defaults to 0, so "settings-row 3" taps row 3 of section 0. Both words
            // are read before the check, so either bad word fails the command.
            const auto section = args.words.size() > 1 ? readSmallInteger(args.words[1], error) : std::optional(0);
            if (!row || !section) return error;
            // An empty address resolves to the page on top.
            ResolvedPage top = resolvePage(PageAddress{});
            const auto screen = std::dynamic_pointer_cast<SettingsViewController>(top.screen);
            if (!screen) return "the screen on top is no settings screen";
            // The index pair is section first, then row, which is the reverse of the command's
            // word order.
            if (!screen->tableView()->tapRow({*section, *row})) return "the settings screen has no such row";
            return std::nullopt;
        });
    add("notification-types", "USER REMOTE",
        "the notification types the user allows (badge 1, sound 2, alert 4): user-notification settings, remote", 2, 2,
        [](const CommandArgs& args) -> CommandResult {
            std::string error;
            const auto user = readSmallInteger(args.words[0], error);
            const auto remote = readSmallInteger(args.words[1], error);
            if (!user || !remote) return error;
            auto& application = platform::ui::Application::shared();
            // The values are bit sets: 5 means badge and alert (1 + 4). Any value up to 1000 is
            // passed through as given.
            application.setCurrentUserNotificationTypes(static_cast<unsigned>(*user));
            application.setEnabledRemoteNotificationTypes(static_cast<unsigned>(*remote));
            return std::nullopt;
        });
    add("qq-login", "ok TOKEN OPENID SECONDS | cancel | fail | no-network",
        "QQ answers the log-in: finished with a session expiring SECONDS from now, cancelled, failed, no network "
        "(an answer after the log-in ended reaches its completion again)",
        1, 4, [](const CommandArgs& args) -> CommandResult {
            const auto& how = args.words[0];
            const std::string nothing = "no QQ log-in was started";
            if (how == "ok") {
                // "ok" needs exactly four words; the token and openid are passed on as typed,
                // without percent decoding.
                if (args.words.size() != 4) return std::string("usage: qq-login ok TOKEN OPENID SECONDS");
                std::string error;
                const auto seconds = readNumber(args.words[3], error);
                if (!seconds) return error;
                return onQQSession(
                    [&](social::QQSessionClient& s) {
                        // The expiry is an absolute wall-clock time: "ok T O 3600" makes the
                        // session expire an hour from now.
                        return s.finishLogin(args.words[1], args.words[2], platform::wallNow() + *seconds);
                    },
                    nothing);
            }
            // Every other answer takes no further words, so "cancel x" fails with the usage line
            // for cancel.
            if (args.words.size() != 1) return "usage: qq-login " + how;
            // failLogin(true) reports a cancellation, and failLogin(false) a failure.
            if (how == "cancel") return onQQSession([](auto& s) { return s.failLogin(true); }, nothing);
            if (how == "fail") return onQQSession([](auto& s) { return s.failLogin(false); }, nothing);
            if (how == "no-network") return onQQSession([](auto& s) { return s.reportNoNetwork(); }, nothing);
            return "expected ok, cancel, fail or no-network, not '" + how + "'";
        });
    add("qq-userinfo", "RET [KEY=VALUE...]",
        "QQ answers the oldest user-information request with return code RET and this record (values percent-decoded)",
        1, std::nullopt, [](const CommandArgs& args) -> CommandResult {
            std::string error;
            const auto ret = readInteger(args.words[0], error);
            if (!ret) return error;
            // Every word after RET is read as a KEY=VALUE pair for the record.
            const auto pairs = readKeyValues({args.words.begin() + 1, args.words.end()}, error);
            if (!pairs) return error;
            social::QQUserInfoAnswer answer;
            // The return code is clamped to the int range, so 99999999999 becomes INT_MAX instead
            // of wrapping.
            answer.retCode = static_cast<int>(std::clamp<long long>(*ret, INT_MIN, INT_MAX));
            for (const auto& [key, value] : *pairs) answer.data[key] = value;
            // The lambda holds `answer` by reference, and onQQSession runs it before returning, so
            // the reference is still valid when it is used.
            return onQQSession([&](social::QQSessionClient& s) { return s.answerUserInfo(answer); },
                               "no user-information request is waiting");
        });
}

}  // namespace console
