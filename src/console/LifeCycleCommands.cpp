// Commands for the application's life cycle and what the system hands it:
// activation, background and foreground, returning URLs, push registration
// and notifications.
#include <map>

#include "console/ArgReaders.h"
#include "console/Commands.h"
#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/UserNotifications.h"
#include "web/PercentCoding.h"

namespace console {

namespace ui = platform::ui;

namespace {

// Runs one life-cycle transition through a pointer to an Application member on the shared
// application. The member's false answer means the transition did not apply from the current
// state, and the command then reports `refusal`; otherwise it returns the empty result that marks
// success.
CommandResult lifeCycleStep(bool (ui::Application::*step)(), const char* refusal) {
    if (!(ui::Application::shared().*step)()) return refusal;
    return std::nullopt;
}

// KEY=VALUE words, values percent-decoded, as a notification's payload.
std::optional<ui::NotificationPayload> payload(const std::vector<std::string>& words, std::string& error) {
    // readKeyValues fills `error` when a word does not parse; the null result passes that failure
    // on to the caller, which returns the message.
    const auto pairs = readKeyValues(words, error);
    if (!pairs) return std::nullopt;
    // The payload is built from the parsed pairs' iterator range.
    return ui::NotificationPayload(pairs->begin(), pairs->end());
}

}  // namespace

// Each add gives the command's name, its usage and help description, two numbers that bound how
// many words may follow it, and the handler; a handler returns a message on failure and
// std::nullopt on success. The five transition commands take no words and differ only in the
// member they run and the refusal text.
void Commands::addLifeCycleCommands() {
    add("activate", "", "the application becomes active", 0, 0,
        [](const CommandArgs&) { return lifeCycleStep(&ui::Application::becomeActive, "the application is not inactive"); });
    add("resign", "", "the application resigns being active", 0, 0,
        [](const CommandArgs&) { return lifeCycleStep(&ui::Application::resignActive, "the application is not active"); });
    add("background", "", "the application enters the background", 0, 0, [](const CommandArgs&) {
        return lifeCycleStep(&ui::Application::enterBackground, "the application is in the background already");
    });
    add("foreground", "", "the application returns to the foreground (and becomes active)", 0, 0,
        [](const CommandArgs&) {
            return lifeCycleStep(&ui::Application::enterForeground, "the application is not in the background");
        });
    add("enter-foreground", "", "the application leaves the background and is inactive (the badge is cleared; activate follows)",
        0, 0, [](const CommandArgs&) {
            return lifeCycleStep(&ui::Application::willEnterForeground, "the application is not in the background");
        });
    add("badge", "N", "the application icon's badge number becomes N", 1, 1, [](const CommandArgs& args) -> CommandResult {
        std::string error;
        const auto badge = readInteger(args.words[0], error);
        if (!badge) return error;
        // Both bounds are inclusive: 0 and 1000000 pass, -1 or 1000001 is refused, so the cast to
        // long below never narrows.
        if (*badge < 0 || *badge > 1'000'000) return "the badge runs from 0 to 1000000";
        ui::Application::shared().setBadgeNumber(static_cast<long>(*badge));
        return std::nullopt;
    });
    add("open-url", "URL [SOURCE-APP]", "another application opens URL, naming SOURCE-APP when given", 1, 2,
        [](const CommandArgs& args) -> CommandResult {
            // SOURCE-APP is the optional second word; with one word the source stays empty.
            const std::optional<std::string> source =
                args.words.size() > 1 ? std::optional<std::string>(args.words[1]) : std::nullopt;
            // The third argument is true exactly when no SOURCE-APP was given.
            const bool handled = ui::Application::shared().openReturningUrl(args.words[0], source, !source);
            // The command succeeds whether or not the URL was handled; the answer only goes to the
            // log, as "open-url answered YES" or "open-url answered NO".
            platform::Log::shared().write(std::string("open-url answered ") + (handled ? "YES" : "NO"));
            return std::nullopt;
        });
    add("device-token", "TOKEN", "the platform delivers the device token (percent-decoded bytes)", 1, 1,
        [](const CommandArgs& args) -> CommandResult {
            // Tokens are bytes, not text: %00 and bytes beyond ASCII are kept as they are.
            const auto token = web::decodePercentEscapedBytes(args.words[0]);
            // A null result means the decoder met a "%" not followed by two hexadecimal digits, as
            // in "ab%4"; the command then fails without reaching the delegate.
            if (!token) return "a \"%\" in the token lacks two hexadecimal digits";
            auto& application = ui::Application::shared();
            // Without a delegate the token goes nowhere and the command still succeeds;
            // notification and action below behave the same way.
            if (const auto delegate = application.delegate()) delegate->didRegisterForRemoteNotifications(application, *token);
            return std::nullopt;
        });
    add("notification", "KEY=VALUE...", "a remote notification arrives with this payload", 0, 64,
        [](const CommandArgs& args) -> CommandResult {
            std::string error;
            // With no words the payload is empty, which the lowest count of 0 allows.
            const auto received = payload(args.words, error);
            if (!received) return error;
            auto& application = ui::Application::shared();
            if (const auto delegate = application.delegate()) delegate->didReceiveRemoteNotification(application, *received);
            return std::nullopt;
        });
    add("action", "IDENTIFIER [KEY=VALUE...]", "the user picks a notification action", 1, 65,
        [](const CommandArgs& args) -> CommandResult {
            std::string error;
            // The first word is the identifier and the pairs come from the words after it, so the
            // highest count of 65 leaves room for 64 pairs, as notification allows.
            const auto received = payload({args.words.begin() + 1, args.words.end()}, error);
            if (!received) return error;
            auto& application = ui::Application::shared();
            if (const auto delegate = application.delegate())
                delegate->handleActionWithIdentifier(application, args.words[0], *received, [] {
                    platform::Log::shared().write("notification action completed");
                });
            return std::nullopt;
        });
}

}  // namespace console
