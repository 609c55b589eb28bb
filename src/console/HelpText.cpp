/*
 * Assembles the program's help text: a usage line, the option list, one aligned line per console
 * command taken from the entries it is given, then fixed sections on page addresses, the state
 * JSON's keys, the bounded records and what "show" draws. The fixed sections are raw string
 * literals, so their line breaks and indentation print exactly as written. The only computed part
 * is the command table, laid out in two columns with each description starting at column 40.
 * Nothing ties these texts to the code they describe, so a new option, key or address form must be
 * added here by hand.
 */
#include "console/HelpText.h"

namespace console {

namespace {

// Raw string: each option's explanation continues on lines indented to the same column, and that
// indentation prints as it stands, so continuation lines must keep it. The closing paragraph gives
// the input rules the help promises: one command a line, blank and "#" lines skipped, one error
// line for a bad command, and a bounded wait for background work at the end.
const char* const kOptions = R"(Options:
  --settings FILE    settings file (default: the bundle's settings.json)
  --site URL         point the client at this site, e.g. http://127.0.0.1:8080
  --data DIR         the application's data folder
                     (default: $XDG_DATA_HOME/pandori or ~/.local/share/pandori)
  --model NAME       device model name (default "iPhone"; "iPhone Simulator" starts
                     with the five tab pages, any other with the launch page)
  --script FILE      read commands from FILE instead of standard input
  --manual-clock     time moves only by "advance" (default: the real clock)
  --system-version V the device's system version, digits and dots (default 8.1.2)
  --screen-scale N   the main screen's scale: 1, 2 (default) or 3
  --launch-option KEY=VALUE
                     a launch option handed to the push client at start (value
                     percent-decoded); give it again for more
  --engine NAME      web engine: "deterministic" (default; pages are played by
                     commands) or "webkit" (WebKitGTK runs the pages and their
                     scripts off screen; needs a display: without one, run
                     xvfb-run -a ./scripts/run.sh --engine webkit). WebKit's pages
                     play themselves: "link", "frame", "finish", "fail" and
                     "answer-script" are refused there, "navigate" takes type other)
  --echo-log         copy every log line to standard error
  --help             print this help

Commands are read one a line; empty lines and lines starting with "#" are
ignored. A bad command prints one "error: ..." line and the console goes on.
End of input or "quit" waits for background work (at most 30 s), then ends.
)";

// The leading newline leaves a blank line after the command table. These forms are the ones
// parsePageAddress accepts ("top", "tab:N" with an optional "/K", "launch" with an optional "/K"),
// so the two must change together.
const char* const kPages = R"(
PAGE addresses a screen:
  top        the screen on top of what is shown
  tab:N      the top screen of tab N (0-4)      tab:N/K   screen K of tab N's stack (0 = root)
  launch     the top screen of the launch stack launch/K  screen K of the launch stack
)";

// Lists the keys of the "state" JSON; the "application" and "push" entries describe what
// addLifeCycleState writes. Dotted names such as push.calls name a key nested in an object
// described above, and the PAGE entries describe the object each addressed screen gets. Keys sit
// two spaces in, explanations start at column 18, and continuation lines keep that column.
const char* const kState = R"(
"state" prints one line of JSON with these keys (a missing value is null):
  root            "tabs", "launch" or "none"
  selectedTab     selected tab index, -1 for none;  shownTab: the tab whose content shows
  tabBarHidden    whether the tab bar is hidden (null without tabs)
  tabs            5 x {title, image, navigationBarHidden, stack: [PAGE...]} (null without tabs)
  launch          {navigationBarHidden, stack: [PAGE...]} or null
  statusBar       {hidden, animation, networkActivity}
  userAgent       the registered "UserAgent" default
  network         {netstatus, internetActive, listening, connection ("none"|"wifi"|"wwan")}
  application     {state ("active"|"inactive"|"background"), badge, openedUrls, registrationCalls}
  push            what the push client was given (its key only as whether set)
  alerts          the alerts on screen, bottom to top, each as in alertHistory below
  shareSheet      {title, cancel, buttons: [{title, image}], shown} or null
  photoBrowser    {pictures, index} or null
  pasteboard      the pasteboard's text
  shareClient     {registration (keys and secrets only as whether set), pendingShares,
                  pendingLogins, records: [{target, title, text, link, picture,
                  pictureKind ("file": attached file, "address": handed on), mediaType}],
                  cancelledAuths}
  wechat          {installed, api}, as the driver set them
  statistics      the statistics client's settings (key only as whether set)
  sharedShareInfo the share service's share information {img, text, link, title}
  picker          the shown image picker {source, allowsEditing, screens, leftItems} or null
  editor          the crop editor on the picker's stack {cropSize, outputWidth, outputSize,
                  source, minimumScale, maximumScale, rotateEnabled, cropping, saveTint} or null
  album           the photo album's file names
  downloadPanel   the shown page's download panel {shown, label, labels}
  location        {done, runningServices, pendingGeocodes, geocodes}
  log             the log lines
  clock           seconds on the run loop's clock since the client started
  clockKind       "manual" (moves only by "advance") or "real" (wall time)
  startupMs       milliseconds from the program's start until the launch returned and
                  the run loop's first pass ran (the first page request is then with
                  the URL loader)
  domainList      the domain list in force {count, entries (the first 1000)}
  urlCache        the shared URL cache {filtering, memoryAnswers, diskAnswers,
                  memoryCapacity, diskCapacity}
  wechat.calls    the WeChat library's calls in order ("isInstalled", "supportsApi",
                  "openApp"; the last 256)
  shareClient.receivedUrls  returning URLs the share client took (the last 32):
                  [{url, sourceApplication, answer}]
  qqClients       the QQ clients that take returning URLs (the last 64 each):
                  message {received: [{url, withDelegate, told ("request"|"response"|
                  "online")}]}, session {canHandle, handled: [{url, answer}]}
  push.calls      the push client's calls in order (the last 64)
  application.registrations  the platform registrations made (the last 32): [{call
                  ("userNotificationSettings"|"remoteNotifications"|
                  "remoteNotificationTypes"), types, categories, onMainThread}]
  notificationTypes {user, remote}, as the driver set them
  qq              the user object's QQ log-in: session, saved (the token only as
                  whether set), sentToQZone, windowPanels (status panels on the
                  window), calls (what the QQ commands answered, the last 32; the
                  log-in address with its token hidden), completions (each call of
                  the completion of a log-in that qq-start began, the last 32:
                  {loggedIn, data})
  PAGE key of the settings screen: settings {rows: [[{text, label}]], selectedRow,
                  contentInset, panels: [{label, mode, shown}]}, null until built
 PAGE keys: kind ("page", "launch" or another screen kind), strTitle, url, nTitlePos,
  mbHome, mbHideNav (launch pages), navigationTitle, leftItems, rightItems (button
  image names), viewLoaded, document (the web view's document address), mainDocument,
  blankAnswer (the document is the filter's blank answer for a host not allowed),
  historyLength, scripts (the last 256 evaluated, in order), scriptResults (what each
  returned), loadRequests (loads the
  container asked of its web view: first load, refresh, followed link), reloads
  (reloads it asked of its web view), share {img, text, link, title},
  refreshTitle, refreshing, progress {value, alpha}, strRefreshpare, mbChechWhenreturn,
  mstrRunjsWhenreturn
)";

// The client's records: what it showed and did, in order, each bounded.
const char* const kRecords = R"( Records, oldest first, each keeping its last entries:
  alertHistory    every alert shown, as it was shown (the last 64): {title, message,
                  buttons, buttonStyles ("default"|"destructive"|"cancel"), look,
                  textField (script prompts)}; look is {shadowRadius, background,
                  titleColour, titleFontSize, messageColour, messageFontSize,
                  buttonFontSize, cornerRadius, transitionStyle}, colours [r, g, b
                  (0-255), alpha], null for the plain system alert
  alertKindLook   the look set for every later alert {shadowRadius, background} or null
  events          what the client did, in order (the last 1000): {sequence, event,
                  detail, page (its address now, null when no longer on a stack)};
                  event "presented", "dismissed" (detail: the screen kind, e.g.
                  "imagepicker"), "pushed" (onto a presented stack, e.g. "cropeditor"),
                  "script" (run in the page), "upload-sent" (detail: the address),
                  "upload-ended" (detail: status or error); details cut at 2048 bytes
  location.geocodes  the reverse geocodings asked for (the last 64): [{latitude, longitude}]
 PAGE keys of tab pages, on screen or not: picker, editor (as above: the page's picker
  and the editor of its latest "catpic" with both sizes), downloadPanel {shown, label,
  labels (the last 64 labels set)}, location {servicesMade, running}
)";

// Describes the "show" command's drawing in the order it draws; as the last section it also ends
// the help with its closing newline.
const char* const kShow = R"(
"show" draws the screen as a person sees it, top to bottom: status bar, navigation
bar (left items | title | right items), the page on top (address, document, offline
page or the filter's blank answer, progress, refresh; a settings screen's rows with
their labels and its shown panels), the image picker and crop
editor over it and its download panel while shown, the tab bar (*selected*,
hidden), alerts (script dialogs too; buttons other than default with their style),
share sheet, photo browser, the QQ status panels on the window, pasteboard, the last
log lines, and the
other tabs one line each. Text from pages is shown with control characters escaped.
On a terminal the console greets and prompts; with a script or a pipe it prints only
what is asked. Every failed page load is logged with its address (without query)
and error code.
)";

}  // namespace

// Kept to one line so it can be printed on its own; helpText also starts with it.
std::string usageLine() {
    return "usage: pandori [--settings FILE] [--site http://127.0.0.1:PORT] [--data DIR] [--model NAME] "
           "[--script FILE] [--manual-clock] [--engine deterministic|webkit] [--echo-log] [--help]";
}

std::string helpText(const std::vector<Commands::HelpEntry>& commands) {
    // Order of the parts: usage line, a blank line, one sentence, a blank line, the options (which
    // end with their own newline), then a blank line before "Commands:".
    std::string text = usageLine() + "\n\nRuns the client and reads driver commands.\n\n" + kOptions + "\nCommands:\n";
    // Commands appear in the order the vector holds them; nothing here sorts them.
    for (const auto& command : commands) {
        // The head is two spaces and the name, plus a blank and the usage only when there is a
        // usage, so a command without one gets no stray blank before the padding.
        std::string head = "  " + command.name + (command.usage.empty() ? "" : " " + command.usage);
        // Heads shorter than 40 characters are padded to 40 so the descriptions line up; a head of
        // 40 or more keeps its length and the description moves to the next line after 40 spaces.
        // Example: "  badge N" (9 characters) gets 31 spaces, while the bridge command's
        // 42-character head prints whole, then a newline, 40 spaces and the description.
        if (head.size() < 40) head.resize(40, ' ');
        else head += "\n" + std::string(40, ' ');
        // One newline ends each entry; a description that held newlines of its own would print its
        // later lines unindented.
        text += head + command.description + "\n";
    }
    // The fixed sections follow the table in this order; kPages and kState begin with a newline
    // and so start after a blank line, while kRecords continues straight after kState's last line.
    return text + kPages + kState + kRecords + kShow;
}

}  // namespace console
