// Commands for the user object's QQ log-in and what it keeps: start a log-in,
// restore the saved session, log out, compose the log-in address, share to
// QZone; set a user default or a keychain item first; and the answers of the
// QQ session client that takes the returning URLs.
#include "console/ArgReaders.h"
#include "console/Commands.h"
#include "console/QQRecord.h"
#include "platform/core/WallClock.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/store/Keychain.h"
#include "platform/store/UserDefaults.h"
#include "services/TVKUser.h"
#include "web/PercentCoding.h"

namespace console {

using nlohmann::json;

namespace {

// Percent-decodes one word; on a bad escape `error` names the word and the result is empty, so
// each caller returns `error` as soon as it sees an empty result.
std::optional<std::string> decoded(const std::string& word, std::string& error) {
    auto value = web::decodeFromPercentEscapeString(word);
    if (!value) error = "bad percent escape in '" + word + "'";
    return value;
}

// TYPE VALUE as a user-default value: text (percent-decoded), number, or a date
// that many seconds from now (seconds since 1970, as the client keeps dates).
std::optional<json> defaultValue(const std::string& type, const std::string& word, std::string& error) {
    // Text values are stored as JSON strings; numbers and dates are stored as JSON numbers.
    if (type == "text") {
        const auto text = decoded(word, error);
        return text ? std::optional<json>(*text) : std::nullopt;
    }
    if (type != "number" && type != "date") {
        error = "expected text, number or date, not '" + type + "'";
        return std::nullopt;
    }
    const auto number = readNumber(word, error);
    if (!number) return std::nullopt;
    // A date is the current wall-clock seconds plus the given offset: "date 60" is one minute
    // ahead, and a negative number lies in the past.
    return json(type == "date" ? platform::wallNow() + *number : *number);
}

}  // namespace

void Commands::addQQCommands() {
    // Each command captures this handle to the QQ record, so its calls and completions land in the
    // lists the state reports.
    const auto record = facts_.qq;
    // Nothing in the client starts a QQ log-in; this plays the caller, so the
    // commands below have a log-in to answer.
    add("qq-start", "", "start a QQ log-in of the shared user object; its completions show under qq in state", 0, 0,
        [record](const CommandArgs&) -> CommandResult {
            // The completion may run after this command has returned; each time it runs, it adds
            // one entry to the record's completions.
            TVKUser::sharedUser()->loginQQWithCompletionHandler(
                [record](bool loggedIn, const std::optional<QQLoginData>& data) { record->addCompletion(loggedIn, data); });
            return std::nullopt;
        });
    add("qq-load-session", "", "the user object restores the saved QQ session (its answer shows under qq.calls)", 0, 0,
        [record](const CommandArgs&) -> CommandResult {
            // The call runs while the entry is built, so the recorded answer is the one this
            // command received.
            record->addCall({{"call", "loadSavedSession"}, {"answer", TVKUser::sharedUser()->loadSavedSession()}});
            return std::nullopt;
        });
    add("qq-logout", "", "the user object logs the saved QQ session out", 0, 0, [record](const CommandArgs&) -> CommandResult {
        record->addCall({{"call", "logout"}, {"answer", TVKUser::sharedUser()->logout()}});
        return std::nullopt;
    });
    add("qq-login-url", "RET", "the user object composes the QQ log-in address for RET (percent-decoded)", 1, 1,
        [record](const CommandArgs& args) -> CommandResult {
            std::string error;
            // The word is decoded before use: "a%2Fb" composes the address for "a/b".
            const auto ret = decoded(args.words[0], error);
            if (!ret) return error;
            record->addCall({{"call", "composeLoginUrl"},
                             {"ret", *ret},
                             {"answer", withTokenHidden(TVKUser::sharedUser()->composeLoginUrl(*ret))}});
            return std::nullopt;
        });
    add("qq-share-qzone", "URL TITLE DESCRIPTION IMAGE",
        "the user object shares a link to QZone (values percent-decoded), logging in first when needed", 4, 4,
        [record](const CommandArgs& args) -> CommandResult {
            std::string error;
            std::vector<std::string> values;
            // All four words are decoded before anything is shared; one bad escape returns its
            // error and no share happens.
            for (const auto& word : args.words) {
                const auto value = decoded(word, error);
                if (!value) return error;
                values.push_back(*value);
            }
            // Only the URL is recorded; the title, description and image are not kept.
            TVKUser::sharedUser()->addShareToQQZone(values[0], values[1], values[2], values[3]);
            record->addCall({{"call", "addShareToQQZone"}, {"url", values[0]}});
            return std::nullopt;
        });
    add("qq-url-answers", "CAN-HANDLE HANDLED",
        "yes|no each: what the QQ session client answers for a returning URL (can it handle it, handled)", 2, 2,
        [](const CommandArgs& args) -> CommandResult {
            std::string error;
            // Both words are read before the check, so a single error return covers either one
            // being wrong.
            const auto canHandle = readYesNo(args.words[0], error);
            const auto handled = readYesNo(args.words[1], error);
            if (!canHandle || !handled) return error;
            // Answers go only to a session client registered for QQ; without one, nothing is
            // changed.
            const auto qq = platform::social::ShareServiceClient::shared().registration().qq;
            if (!qq || !qq->sessionClient) return std::string("no QQ session client takes returning URLs");
            qq->sessionClient->setCanHandle(*canHandle);
            qq->sessionClient->setHandleAnswer(*handled);
            return std::nullopt;
        });
    add("user-default", "KEY text|number|date VALUE / KEY none",
        "set the user default KEY (a date is VALUE seconds from now), or remove it", 2, 3,
        [](const CommandArgs& args) -> CommandResult {
            auto& defaults = platform::store::UserDefaults::standard();
            // Two words mean removal and are accepted only with the literal "none"; three words
            // set a value.
            if (args.words.size() == 2) {
                if (args.words[1] != "none") return std::string("usage: user-default KEY none");
                defaults.removeObject(args.words[0]);
                return std::nullopt;
            }
            std::string error;
            auto value = defaultValue(args.words[1], args.words[2], error);
            if (!value) return error;
            // The key is stored exactly as typed, without percent decoding, while text values are
            // decoded.
            defaults.setObject(args.words[0], std::move(*value));
            return std::nullopt;
        });
    add("keychain", "ACCOUNT [VALUE]",
        "set the client's keychain item ACCOUNT (\"QQToken\", \"user\") to VALUE (percent-decoded), or remove it", 1, 2,
        [](const CommandArgs& args) -> CommandResult {
            const auto keychain = platform::store::Keychain::shared();
            if (args.words.size() == 1) {
                // Every item lives under the same service, kDeviceIdService, so only the account
                // name tells items apart.
                keychain->remove(kDeviceIdService, args.words[0]);
                return std::nullopt;
            }
            std::string error;
            const auto value = decoded(args.words[1], error);
            if (!value) return error;
            // A failed write is reported as a keychain file that cannot be read.
            if (!keychain->write(*value, kDeviceIdService, args.words[0])) return std::string("the keychain file cannot be read");
            return std::nullopt;
        });
}

}  // namespace console
