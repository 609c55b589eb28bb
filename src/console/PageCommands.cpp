// Commands that play the user or the page on one screen: tabs, navigations,
// loads, progress, pull to refresh, script answers, bar buttons and swipes.
#include <algorithm>
#include <functional>
#include <map>

#include "console/ArgReaders.h"
#include "console/Commands.h"
#include "console/PageAddress.h"
#include "platform/net/Url.h"
#include "platform/web/WebView.h"
#include "web/QLBWebViewController.h"

namespace console {

namespace pweb = platform::web;

namespace {

// What the driver hears when the page's engine runs the page itself.
constexpr const char* kEngineRunsPage = "the page's engine runs the page itself and cannot play this";

// Maps the TYPE words of navigate to the web view's navigation types; an unknown word gives none,
// which navigate turns into an error.
std::optional<pweb::NavigationType> navigationType(const std::string& name) {
    static const std::map<std::string, pweb::NavigationType> kTypes{
        {"link", pweb::NavigationType::LinkClicked},    {"form", pweb::NavigationType::FormSubmitted},
        {"back", pweb::NavigationType::BackForward},    {"reload", pweb::NavigationType::Reload},
        {"resubmit", pweb::NavigationType::FormResubmitted}, {"other", pweb::NavigationType::Other}};
    const auto found = kTypes.find(name);
    if (found == kTypes.end()) return std::nullopt;
    return found->second;
}

// Runs `action` on the page container that `page` addresses.
CommandResult onContainer(const std::string& page, const std::function<CommandResult(const PageParts&)>& action) {
    // readContainer fills `error` when PAGE does not lead to a page container; the action runs
    // only on success, and its result becomes the command's.
    std::string error;
    const auto parts = readContainer(page, error);
    if (!parts) return error;
    return action(*parts);
}

CommandResult navigateTo(const std::string& page, const std::string& address, pweb::NavigationType type) {
    return onContainer(page, [&](const PageParts& parts) -> CommandResult {
        // The address is checked before the web view is asked; the web view's false answer means
        // its engine plays navigations itself.
        if (!platform::net::Url::parse(address)) return "'" + address + "' is no valid address";
        if (!parts.webView()->navigate(address, type)) return kEngineRunsPage;
        return std::nullopt;
    });
}

CommandResult selectTab(const std::string& word, bool tapped) {
    std::string error;
    const auto index = readInteger(word, error);
    if (!index) return error;
    const auto tabs = shownTabSet();
    if (!tabs) return "the tab pages are not shown";
    // Compared as long long so a huge N is refused rather than wrapped by a cast to int. tap-tab
    // accepts 0 to count-1; select-tab also accepts -1, which clears the selection. Example with
    // five tabs: "select-tab -1" passes, while "tap-tab -1" and "tap-tab 5" give "no tab ...".
    const long long count = static_cast<long long>(tabs->viewControllers().size());
    const long long lowest = tapped ? 0 : -1;
    if (*index < lowest || *index >= count) return "no tab " + word;
    if (tapped) tabs->tapTab(static_cast<int>(*index));
    else tabs->setSelectedIndex(static_cast<int>(*index));
    return std::nullopt;
}

// "a = b": the script is the text before the last "=" word, the value the text after it.
std::optional<std::pair<std::string, std::string>> scriptAndValue(const std::string& text) {
    // Blanks around the text let a " = " at either end be found too. Example: "a = b = c" gives
    // script "a = b" and value "c"; "x = " gives script "x" and an empty value; "= 5" has its only
    // " = " at 0 and is refused for lacking a script.
    const std::string padded = " " + text + " ";
    const auto at = padded.rfind(" = ");
    if (at == std::string::npos || at == 0) return std::nullopt;
    std::string script = padded.substr(1, at - 1);
    std::string value = padded.substr(at + 3);
    // A non-empty value ends with the blank added above; the value is empty only when the text
    // ends in " =" and the match took that blank.
    if (!value.empty()) value.pop_back();
    if (script.empty()) return std::nullopt;
    return std::pair{script, value};
}

}  // namespace

// Handlers that drive the web view return kEngineRunsPage when the web view's call answers false.
void Commands::addPageCommands() {
    add("tap-tab", "N", "the user taps tab N (0-4)", 1, 1,
        [](const CommandArgs& args) { return selectTab(args.words[0], true); });
    add("select-tab", "N", "the code selects tab N (-1 clears the selection)", 1, 1,
        [](const CommandArgs& args) { return selectTab(args.words[0], false); });
    add("navigate", "PAGE URL [TYPE]",
        "the page starts a navigation; TYPE: link, form, back, reload, resubmit, other (default)", 2, 3,
        [](const CommandArgs& args) -> CommandResult {
            // TYPE defaults to "other", which is always in the map, so words[2] is read in the
            // error below only when a third word was given.
            const auto type = navigationType(args.words.size() > 2 ? args.words[2] : "other");
            if (!type) return "unknown navigation type '" + args.words[2] + "'";
            return navigateTo(args.words[0], args.words[1], *type);
        });
    add("link", "PAGE URL", "the user follows a link in the page", 2, 2, [](const CommandArgs& args) {
        return navigateTo(args.words[0], args.words[1], pweb::NavigationType::LinkClicked);
    });
    add("bridge", "PAGE qlbcallback://COMMAND?PARAMS", "the page sends a bridge address", 2, 2, [](const CommandArgs& args) {
        return navigateTo(args.words[0], args.words[1], pweb::NavigationType::Other);
    });
    add("frame", "PAGE URL", "a frame of the page starts loading", 2, 2, [](const CommandArgs& args) {
        return onContainer(args.words[0], [&](const PageParts& parts) -> CommandResult {
            if (!platform::net::Url::parse(args.words[1])) return "'" + args.words[1] + "' is no valid address";
            if (!parts.webView()->loadFrame(args.words[1])) return kEngineRunsPage;
            return std::nullopt;
        });
    });
    add("finish", "PAGE", "a frame of the page finishes loading", 1, 1, [](const CommandArgs& args) {
        return onContainer(args.words[0], [](const PageParts& parts) -> CommandResult {
            if (!parts.webView()->finishFrame()) return kEngineRunsPage;
            return std::nullopt;
        });
    });
    add("fail", "PAGE CODE", "a load of the page fails with the error code (e.g. -1009 offline)", 2, 2,
        [](const CommandArgs& args) -> CommandResult {
            // The two reads are chained: if PAGE fails, CODE is not read and `error` keeps the
            // page's message, so one check covers both.
            std::string error;
            const auto parts = readContainer(args.words[0], error);
            const auto code = parts ? readInteger(args.words[1], error) : std::nullopt;
            if (!code) return error;
            if (!parts->webView()->failLoad(static_cast<int>(*code))) return kEngineRunsPage;
            return std::nullopt;
        });
    add("progress", "PAGE VALUE", "the page's progress tracker reports VALUE (0 to 1)", 2, 2,
        [](const CommandArgs& args) -> CommandResult {
            std::string error;
            const auto parts = readContainer(args.words[0], error);
            const auto value = parts ? readNumber(args.words[1], error) : std::nullopt;
            if (!value) return error;
            // Both ends are allowed: 0 and 1 pass, 1.5 is refused.
            if (*value < 0 || *value > 1) return "progress runs from 0 to 1, not " + args.words[1];
            parts->webView();  // the tracker exists once the view is built
            const auto tracker = parts->progressTracker();
            if (!tracker) return "the page has no progress tracker";
            tracker->report(static_cast<float>(*value));
            return std::nullopt;
        });
    add("pull", "PAGE", "the user pulls the page down to refresh it", 1, 1, [](const CommandArgs& args) {
        return onContainer(args.words[0], [](const PageParts& parts) -> CommandResult {
            parts.webView();  // the refresh parts exist once the view is built
            // A refresh control is used first; the pull-to-refresh view is used only when there is
            // no refresh control.
            if (const auto control = parts.refreshControl()) control->pull();
            else if (const auto view = parts.pullToRefreshView()) view->pull();
            else return "the page has nothing to pull";
            return std::nullopt;
        });
    });
    add("answer-script", "PAGE SCRIPT... = VALUE", "the page answers SCRIPT with VALUE from now on", 2, std::nullopt,
        [](const CommandArgs& args) {
            return onContainer(args.words[0], [&](const PageParts& parts) -> CommandResult {
                // The script starts at the first word after PAGE, not at the blank before it.
                const std::string afterPage = args.rest.substr(args.words[0].size());
                // Blanks and tabs after PAGE are skipped. When nothing follows, min keeps the
                // start at the end, the empty text has no " = ", and the usage message is
                // returned.
                const auto split = scriptAndValue(afterPage.substr(std::min(afterPage.find_first_not_of(" \t"), afterPage.size())));
                if (!split) return "usage: answer-script PAGE SCRIPT... = VALUE";
                if (!parts.webView()->answerScript(split->first, split->second)) return kEngineRunsPage;
                return std::nullopt;
            });
        });
    add("press", "PAGE left|right N", "press bar button N of the page's left or right items", 3, 3,
        [](const CommandArgs& args) -> CommandResult {
            std::string error;
            const auto screen = readScreen(args.words[0], error);
            const auto index = screen ? readInteger(args.words[2], error) : std::nullopt;
            if (!index) return error;
            const auto& item = screen->navigationItem();
            // The side is checked only after PAGE and N have been read, so a bad page or number is
            // reported first.
            if (args.words[1] != "left" && args.words[1] != "right") return "expected left or right";
            const auto& items = args.words[1] == "left" ? item.leftItems : item.rightItems;
            if (*index < 0 || *index >= static_cast<long long>(items.size()))
                return "the page has " + std::to_string(items.size()) + " " + args.words[1] + " buttons";
            const auto button = items[static_cast<std::size_t>(*index)];
            // A null item, or an item without a custom view, has nothing to press.
            if (!button || !button->customView) return "that bar item has no button";
            const auto keep = screen;  // the action may take the page off screen
            button->customView->press();
            return std::nullopt;
        });
    add("swipe", "PAGE left|right", "the user swipes across the page", 2, 2, [](const CommandArgs& args) {
        return onContainer(args.words[0], [&](const PageParts& parts) -> CommandResult {
            // Swipes go to the container's page member, which only tab pages have; right sends 1
            // and left sends 2.
            if (!parts.page) return "only tab pages follow swipes";
            if (args.words[1] == "right") parts.page->respondsToSwipeGesture(1);
            else if (args.words[1] == "left") parts.page->respondsToSwipeGesture(2);
            else return "expected left or right";
            return std::nullopt;
        });
    });
}

}  // namespace console
