#include "console/HelpText.h"

namespace console {

namespace {

const char* const kOptions = R"(Options:
  --settings FILE    settings file (default: the bundle's settings.json)
  --site URL         point the client at this site, e.g. http://127.0.0.1:8080
  --data DIR         the application's data folder
                     (default: $XDG_DATA_HOME/pandori or ~/.local/share/pandori)
  --model NAME       device model name (default "iPhone"; "iPhone Simulator" starts
                     with the five tab pages, any other with the launch page)
  --script FILE      read commands from FILE instead of standard input
  --manual-clock     time moves only by "advance" (default: the real clock)
  --echo-log         copy every log line to standard error
  --help             print this help

Commands are read one a line; empty lines and lines starting with "#" are
ignored. A bad command prints one "error: ..." line and the console goes on.
End of input or "quit" waits for background work (at most 30 s), then ends.
)";

const char* const kPages = R"(
PAGE addresses a screen:
  top        the screen on top of what is shown
  tab:N      the top screen of tab N (0-4)      tab:N/K   screen K of tab N's stack (0 = root)
  launch     the top screen of the launch stack launch/K  screen K of the launch stack
)";

const char* const kState = R"(
"state" prints one line of JSON with these keys (a missing value is null):
  root            "tabs", "launch" or "none"
  selectedTab     selected tab index, -1 for none;  shownTab: the tab whose content shows
  tabBarHidden    whether the tab bar is hidden (null without tabs)
  tabs            5 x {title, image, stack: [PAGE...]} (null without tabs)
  launch          {navigationBarHidden, stack: [PAGE...]} or null
  statusBar       {hidden, animation, networkActivity}
  userAgent       the registered "UserAgent" default
  network         {netstatus, internetActive, connection ("none"|"wifi"|"wwan")}
  alerts          [{title, message, buttons}], bottom to top
  shareSheet      {title, cancel, buttons: [{title, image}], shown} or null
  photoBrowser    {pictures, index} or null
  pasteboard      the pasteboard's text
  shareClient     {registration (keys and secrets only as whether set), pendingShares,
                  pendingLogins, records: [{target, title, text, link, picture, mediaType}],
                  cancelledAuths}
  wechat          {installed, api}, as the driver set them
  statistics      the statistics client's settings (key only as whether set)
  sharedShareInfo the share service's share information {img, text, link, title}
  log             the log lines
  clock           the run loop's clock, in seconds
  startupMs       milliseconds from the program's start until the launch returned and
                  the run loop's first pass ran (the first page request is then with
                  the URL loader)
 PAGE keys: kind ("page", "launch" or another screen kind), strTitle, url, nTitlePos,
  mbHome, mbHideNav (launch pages), navigationTitle, leftItems, rightItems (button
  image names), viewLoaded, document (the web view's document address), mainDocument,
  historyLength, scripts (evaluated scripts, in order), share {img, text, link, title},
  refreshTitle, refreshing, progress {value, alpha}, strRefreshpare, mbChechWhenreturn,
  mstrRunjsWhenreturn
"show" prints the same as indented text.
)";

}  // namespace

std::string usageLine() {
    return "usage: pandori [--settings FILE] [--site http://127.0.0.1:PORT] [--data DIR] [--model NAME] "
           "[--script FILE] [--manual-clock] [--echo-log] [--help]";
}

std::string helpText(const std::vector<Commands::HelpEntry>& commands) {
    std::string text = usageLine() + "\n\nRuns the client and reads driver commands.\n\n" + kOptions + "\nCommands:\n";
    for (const auto& command : commands) {
        std::string head = "  " + command.name + (command.usage.empty() ? "" : " " + command.usage);
        if (head.size() < 40) head.resize(40, ' ');
        else head += "\n" + std::string(40, ' ');
        text += head + command.description + "\n";
    }
    return text + kPages + kState;
}

}  // namespace console
