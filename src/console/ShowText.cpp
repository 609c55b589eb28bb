/*
 * Renders a state object as lines of readable text, one section after another in a fixed order
 * from the status bar down to the other tabs. Every read goes through at and flag, which give null
 * or false for a missing key or a non-object, so a partial state still prints, with "none" or "-"
 * standing in. shownStack picks the shown tab's stack, or the launch stack when no tab is shown,
 * and only the top screen of that stack is printed in full. Strings taken from the state pass
 * through printable before they are written.
 */
#include "console/ShowText.h"

#include <cmath>
#include <sstream>

#include "console/Printable.h"

namespace console {

using nlohmann::json;

namespace {

// A value as it reads: text escaped and quoted, none for null.
std::string quoted(const json& value) {
    if (value.is_null()) return "none";
    if (value.is_string()) return "\"" + printable(value.get_ref<const std::string&>()) + "\"";
    // Numbers, booleans, arrays and objects print as their JSON dump without quotes, e.g. true or
    // [1,2].
    return printable(value.dump());
}

// An address or a name: escaped, unquoted.
std::string plain(const json& value) {
    if (value.is_null()) return "none";
    if (value.is_string()) return printable(value.get_ref<const std::string&>());
    return printable(value.dump());
}

// Returns a function-local static null when the value is not an object or the key is absent.
// Callers can therefore chain at(at(state, "qq"), "windowPanels") without checking each level, and
// iterating the null result yields nothing.
const json& at(const json& object, const char* key) {
    static const json null;
    if (!object.is_object()) return null;
    const auto found = object.find(key);
    return found == object.end() ? null : *found;
}

// Only a JSON true counts: a missing key, null, or a string or number reads as false.
bool flag(const json& object, const char* key) { return at(object, key).is_boolean() && at(object, key).get<bool>(); }

// Wraps each item as [item] with single spaces between them and drops the trailing space, so
// ["Back","Done"] gives "[Back] [Done]". An empty or null list gives "-".
std::string buttons(const json& items) {
    std::string out;
    for (const auto& item : items) out += "[" + plain(item) + "] ";
    if (!out.empty()) out.pop_back();
    return out.empty() ? "-" : out;
}

// The stack whose top screen is on screen, with its name for the page line.
struct ShownStack {
    const json* stack = nullptr;  // {navigationBarHidden, stack: [...]}
    std::string name;
};

// A shownTab index inside the tabs array wins, named like "tab:1". Otherwise a launch object is
// used, and with neither the stack pointer stays null. The pointer refers into state, so it is
// only valid while state is.
ShownStack shownStack(const json& state) {
    const json& tabs = at(state, "tabs");
    // A missing or non-integer shownTab becomes -1, which fails the range check below.
    const int shown = at(state, "shownTab").is_number_integer() ? at(state, "shownTab").get<int>() : -1;
    if (tabs.is_array() && shown >= 0 && shown < static_cast<int>(tabs.size()))
        return {&tabs[static_cast<std::size_t>(shown)], "tab:" + std::to_string(shown)};
    if (at(state, "launch").is_object()) return {&at(state, "launch"), "launch"};
    return {};
}

void statusBar(std::ostream& out, const json& state) {
    const json& bar = at(state, "statusBar");
    const json& network = at(state, "network");
    out << "status bar: " << (flag(bar, "hidden") ? "hidden" : "shown") << ", network activity "
        << (flag(bar, "networkActivity") ? "on" : "off") << "; connection " << plain(at(network, "connection"))
        << " (netstatus " << plain(at(network, "netstatus")) << ", internet "
        << (flag(network, "internetActive") ? "up" : "down") << ")\n";
}

void navigationBar(std::ostream& out, const json& stack, const json& page) {
    // A hidden bar prints neither items nor title.
    if (flag(stack, "navigationBarHidden")) {
        out << "navigation bar: hidden\n";
        return;
    }
    out << "navigation bar: " << buttons(at(page, "leftItems")) << " | " << quoted(at(page, "navigationTitle")) << " | "
        << buttons(at(page, "rightItems")) << "\n";
}

std::string documentText(const json& page) {
    const json& document = at(page, "document");
    // A null document separates a built view that has nothing loaded from a view not built at all;
    // viewLoaded must be exactly true for the first.
    if (document.is_null()) return at(page, "viewLoaded") == true ? "none loaded yet" : "view not built yet";
    std::string text = plain(document);
    // An address starting with file: is marked as the offline page.
    if (document.is_string() && document.get_ref<const std::string&>().starts_with("file:")) text += "  [offline page]";
    if (flag(page, "blankAnswer")) text += "  [filter's blank answer: host not allowed]";
    return text;
}

// The settings screen's rows with the labels they carry, and the panels shown over it.
void settingsLines(std::ostream& out, const json& page) {
    const json& settings = at(page, "settings");
    if (!settings.is_object()) {
        out << "  view not built yet\n";
        return;
    }
    const json& rows = at(settings, "rows");
    const json& selected = at(settings, "selectedRow");
    // Rows are numbered section.row from zero. The selected marker compares selectedRow with
    // [section, row], so a selectedRow of [0, 2] marks row 0.2.
    for (std::size_t section = 0; section < rows.size(); ++section)
        for (std::size_t row = 0; row < rows[section].size(); ++row) {
            const json& cell = rows[section][row];
            out << "  row " << section << "." << row << ": " << plain(at(cell, "text"));
            if (!at(cell, "label").is_null()) out << "  " << quoted(at(cell, "label"));
            if (selected == json::array({section, row})) out << "  (selected)";
            out << "\n";
        }
    // Only panels whose shown flag is true are printed.
    for (const auto& panel : at(settings, "panels"))
        if (flag(panel, "shown")) out << "  panel: " << quoted(at(panel, "label")) << " (" << plain(at(panel, "mode")) << ")\n";
}

// The QQ log-in's status panels on the window, topmost last.
void windowPanelLines(std::ostream& out, const json& state) {
    for (const auto& label : at(at(state, "qq"), "windowPanels")) out << "status panel: " << quoted(label) << "\n";
}

void pageLines(std::ostream& out, const json& page, const std::string& where) {
    const std::string kind = plain(at(page, "kind"));
    out << "page: " << where << ", " << kind << " " << quoted(at(page, "strTitle")) << "\n";
    if (kind == "settings") settingsLines(out, page);
    // A settings screen ends here after its rows; only page and launch screens go on to the
    // address, document, progress, refresh and script lines.
    if (kind != "page" && kind != "launch") return;  // other screens have no web view
    out << "  address:  " << plain(at(page, "url")) << "\n";
    out << "  document: " << documentText(page) << "\n";
    const json& progress = at(page, "progress");
    if (progress.is_object())
        out << "  progress: " << plain(at(progress, "value")) << ", bar opacity " << plain(at(progress, "alpha")) << "\n";
    const json& refreshing = at(page, "refreshing");
    // The refresh line appears only when "refreshing" is present. Any value other than true prints
    // as idle, and the refresh title is appended in quotes when one is set.
    if (!refreshing.is_null())
        out << "  refresh:  " << (refreshing == true ? "refreshing" : "idle")
            << (at(page, "refreshTitle").is_null() ? "" : " " + quoted(at(page, "refreshTitle"))) << "\n";
    const json& scripts = at(page, "scripts");
    // Only the number of scripts and the last one are printed.
    if (scripts.is_array() && !scripts.empty())
        out << "  scripts:  " << scripts.size() << ", last " << quoted(scripts.back()) << "\n";
}

void tabBar(std::ostream& out, const json& state) {
    const json& tabs = at(state, "tabs");
    // Without a tabs array there is no tab set to draw.
    if (!tabs.is_array()) {
        out << "tab bar: none (launch page set)\n";
        return;
    }
    const json& selected = at(state, "selectedTab");
    out << "tab bar" << (flag(state, "tabBarHidden") ? " (hidden)" : "") << ":";
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        // The selected tab's title is wrapped in stars, e.g. "tab bar: Home *News* Me".
        const bool isSelected = selected.is_number_integer() && selected.get<long long>() == static_cast<long long>(i);
        const std::string title = plain(at(tabs[i], "title"));
        out << " " << (isSelected ? "*" + title + "*" : title);
    }
    out << "\n";
}

// An alert's buttons, each but a default one with its style: [OK] [Cancel (cancel)].
std::string alertButtons(const json& alert) {
    const json& titles = at(alert, "buttons");
    const json& styles = at(alert, "buttonStyles");
    json labels = json::array();
    for (std::size_t i = 0; i < titles.size(); ++i) {
        // A button past the end of buttonStyles, or one with a null style, prints bare, the same
        // as a default one.
        const json& style = i < styles.size() ? styles[i] : json();
        labels.push_back(plain(titles[i]) + (style.is_null() || style == "default" ? "" : " (" + plain(style) + ")"));
    }
    return buttons(labels);
}

// A number as a person writes it: 320, not 320.0.
std::string number(const json& value) {
    if (value.is_number_float()) {
        const double x = value.get<double>();
        // A float with no fractional part prints as an integer, so 320.0 prints 320. The 1e15
        // bound keeps the value well inside long long before the cast; other values go through
        // plain.
        if (x == static_cast<double>(static_cast<long long>(x)) && std::abs(x) < 1e15) return std::to_string(static_cast<long long>(x));
    }
    return plain(value);
}

std::string sizeText(const json& size) {
    // Anything but a two-element array prints none, while [320, 480] prints 320x480.
    if (!size.is_array() || size.size() != 2) return "none";
    return number(size[0]) + "x" + number(size[1]);
}

// The image picker and the crop editor over the page, and the page's download panel.
void pictureLines(std::ostream& out, const json& state) {
    const json& picker = at(state, "picker");
    if (picker.is_object()) {
        std::string screens;
        // Picker screen names are joined with " > " in the order given.
        for (const auto& screen : at(picker, "screens")) screens += (screens.empty() ? "" : " > ") + plain(screen);
        out << "image picker: " << plain(at(picker, "source")) << ", editing " << (flag(picker, "allowsEditing") ? "on" : "off")
            << ", screens " << screens << ", left items " << buttons(at(picker, "leftItems")) << "\n";
    }
    const json& editor = at(state, "editor");
    if (editor.is_object()) {
        const json& tint = at(editor, "saveTint");
        // The save tint is printed as its raw JSON array, and ", cropping" is added only while
        // cropping is true.
        out << "crop editor: crop " << sizeText(at(editor, "cropSize")) << " pt, output " << sizeText(at(editor, "outputSize"))
            << " px, source " << sizeText(at(editor, "source")) << ", scale " << number(at(editor, "minimumScale")) << "-"
            << number(at(editor, "maximumScale")) << ", rotation " << (flag(editor, "rotateEnabled") ? "on" : "off")
            << ", save tint " << (tint.is_array() ? plain(tint) : "none") << (flag(editor, "cropping") ? ", cropping" : "")
            << "\n";
    }
    const json& panel = at(state, "downloadPanel");
    // flag on a missing downloadPanel reads false, so the panel line appears only for a panel
    // marked shown.
    if (flag(panel, "shown")) out << "download panel: " << quoted(at(panel, "label")) << "\n";
}

void overlays(std::ostream& out, const json& state) {
    // Each alert prints its title and message, then the field text only when the alert object has
    // a textField key, then its buttons.
    for (const auto& alert : at(state, "alerts"))
        out << "alert: " << quoted(at(alert, "title")) << " " << quoted(at(alert, "message")) << " "
            << (alert.contains("textField") ? "field " + quoted(at(alert, "textField")) + " " : "")
            << alertButtons(alert) << "\n";
    const json& sheet = at(state, "shareSheet");
    if (sheet.is_object()) {
        json titles = json::array();
        for (const auto& button : at(sheet, "buttons")) titles.push_back(at(button, "title"));
        // A sheet that is present but not shown is labelled as closing.
        out << "share sheet" << (flag(sheet, "shown") ? "" : " (closing)") << ": " << quoted(at(sheet, "title")) << " "
            << buttons(titles) << " cancel " << quoted(at(sheet, "cancel")) << "\n";
    }
    const json& browser = at(state, "photoBrowser");
    if (browser.is_object()) {
        const json& pictures = at(browser, "pictures");
        const json& index = at(browser, "index");
        out << "photo browser: picture " << plain(index) << " of " << pictures.size();
        // The picture itself is named only when index is an integer inside the pictures array;
        // otherwise only "picture N of M" prints.
        if (index.is_number_integer() && index.get<long long>() >= 0 &&
            index.get<long long>() < static_cast<long long>(pictures.size()))
            out << ": " << plain(pictures[index.get<std::size_t>()]);
        out << "\n";
    }
}

void logTail(std::ostream& out, const json& state) {
    const json& log = at(state, "log");
    const std::size_t count = log.is_array() ? log.size() : 0;
    if (count == 0) {
        out << "log: empty\n";
        return;
    }
    const std::size_t first = count > kShownLogLines ? count - kShownLogLines : 0;
    out << "log (last " << count - first << " of " << count << "):\n";
    for (std::size_t i = first; i < count; ++i) out << "  " << plain(log[i]) << "\n";
}

void otherTabs(std::ostream& out, const json& state) {
    const json& tabs = at(state, "tabs");
    if (!tabs.is_array()) return;
    const json& shown = at(state, "shownTab");
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        // The shown tab was already printed in full above, so it is skipped here.
        if (shown.is_number_integer() && shown.get<long long>() == static_cast<long long>(i)) continue;
        const json& stack = at(tabs[i], "stack");
        // An empty or missing stack gives a null top, whose kind prints none and whose document
        // reads "view not built yet".
        const json& top = stack.is_array() && !stack.empty() ? stack.back() : json();
        out << "tab " << i << " " << quoted(at(tabs[i], "title")) << ": " << (stack.is_array() ? stack.size() : 0)
            << " screen(s), top " << plain(at(top, "kind")) << " " << documentText(top) << "\n";
    }
}

}  // namespace

std::string showText(const json& state) {
    std::ostringstream out;
    statusBar(out, state);
    const ShownStack shown = shownStack(state);
    // screens is null when no stack is shown, which sends output to the "no page set is shown"
    // line.
    const json& screens = shown.stack ? at(*shown.stack, "stack") : json();
    if (screens.is_array() && !screens.empty()) {
        navigationBar(out, *shown.stack, screens.back());
        // The page is named by stack and index: the third screen of tab 0 is "tab:0/2 (top of 3)".
        pageLines(out, screens.back(),
                  shown.name + "/" + std::to_string(screens.size() - 1) + " (top of " + std::to_string(screens.size()) + ")");
    } else {
        out << "no page set is shown\n";
    }
    pictureLines(out, state);
    tabBar(out, state);
    overlays(out, state);
    windowPanelLines(out, state);
    // A null pasteboard prints none.
    out << "pasteboard: " << quoted(at(state, "pasteboard")) << "\n";
    logTail(out, state);
    otherTabs(out, state);
    return out.str();
}

}  // namespace console
