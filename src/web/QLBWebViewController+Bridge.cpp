// The tab pages' navigation gate and bridge commands.
#include <array>
#include <functional>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/net/Headers.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "services/QLBShare.h"
#include "web/SettingsViewController.h"
#include "web/PageInteger.h"
#include "web/PageSetSwitcher.h"
#include "web/BridgeTrust.h"
#include "web/NewOpenAddress.h"
#include "web/PercentCoding.h"
#include "web/RootTabBar.h"
#include "web/QLBWebViewController.h"
#include "web/TVKCallbackURL.h"

namespace pweb = platform::web;
namespace ui = platform::ui;
using OptString = platform::OptString;

namespace {

// Returns the parameter still percent-escaped, for values compared against fixed strings or read
// as numbers.
OptString raw(const TVKCallbackURL& command, std::string_view name) {
    const auto value = command.getParamNamed(name);
    return value ? OptString(*value) : std::nullopt;
}
// Decoded and checked as UTF-8; a malformed escape gives none, just as a missing parameter does.
OptString dec(const TVKCallbackURL& command, std::string_view name) {
    return web::decodeFromPercentEscapeString(command.getParamNamed(name));
}

// A JavaScript name or dotted name: letters, digits, "_" and "$", not starting with a digit.
bool isScriptName(std::string_view name) {
    // Example: "app.back" and "$x1" pass; "1a", "a..b", ".a" and "a." fail.
    if (name.empty()) return false;
    bool partStart = true;
    for (char c : name) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
        const bool digit = c >= '0' && c <= '9';
        if (c == '.') {
            if (partStart) return false;
            partStart = true;
        } else if (letter || (digit && !partStart)) {
            partStart = false;
        } else {
            return false;
        }
    }
    // A trailing dot leaves partStart true, so the name fails.
    return !partStart;
}

}  // namespace

bool QLBWebViewController::shouldStartLoad(pweb::WebView& view, const platform::net::UrlRequest& request,
                                           pweb::NavigationType type, bool) {
    // A command may replace the page set this page belongs to: stay alive until it returns.
    auto self = std::static_pointer_cast<QLBWebViewController>(shared_from_this());
    const auto& address = request.url;
    if (address.scheme() == web::kBridgeScheme) {
        const TVKCallbackURL command(address);
        // Cancelled whatever bridgeAllowed decides, so a refused command is dropped silently.
        if (bridgeAllowed(view, command.methodName())) dispatch(command);
        return false;
    }
    // Only clicked links are intercepted; form posts, reloads and other navigations load normally.
    if (type != pweb::NavigationType::LinkClicked) return true;
    // A followed link is loaded anew as this page's own address; only web links.
    if (!address.hasScheme("http") && !address.hasScheme("https")) {
        platform::log("link refused: not a web address");
        return false;
    }
    url = web::addPercentEscapes(address.absoluteString());
    // The clicked navigation is cancelled and the same address is loaded again as a fresh request.
    view.loadRequest(platform::net::UrlRequest{address});
    return false;
}

void QLBWebViewController::dispatch(const TVKCallbackURL& command) {
    // A command without a method name does nothing.
    if (!command.methodName()) return;
    const std::string& name = *command.methodName();
    // The share handler is fetched again each time a share command runs.
    auto share = [&] { return services::QLBShare::sharedHandler(); };
    using Run = std::function<void()>;
    // The lambdas capture the command by reference, which holds because they run only inside this
    // call.
    const std::array<std::pair<std::string_view, Run>, 22> table{{
        {"newopen", [&] { openPage(dec(command, "url"), dec(command, "title"), dec(command, "share")); }},
        {"opensecond", [&] { openPage(dec(command, "url"), dec(command, "title"), dec(command, "share")); }},
        {"gotomenu",
         [&] {
             // The raw value must be exactly "0" to "4"; "05", "x" or none leave the index at -1.
             const auto page = raw(command, "page");
             int index = -1;
             for (int i = 0; i < 5; ++i)
                 if (page == std::to_string(i)) index = i;
             if (auto tabs = web::rootTabBarController()) {
                 tabs->setSelectedIndex(index);
                 tabs->setTabBarHidden(false);
             }
         }},
        {"exitapp",
         [&] {
             // Logs out of WeChat before the window switches to the launch page.
             share()->logoutWeixin();
             if (auto switcher = applicationPageSetSwitcher()) switcher->changeKeyWindowbyPage(false);
         }},
        {"shareweixin", [&] { share()->shareToWeixin(dec(command, "txt"), dec(command, "thumb"), dec(command, "link"), dec(command, "title")); }},
        {"sharepyq", [&] { share()->shareToFriends(dec(command, "txt"), dec(command, "thumb"), dec(command, "link"), dec(command, "title")); }},
        {"shareqqzone", [&] { share()->shareToQQSpace(dec(command, "txt"), dec(command, "thumb"), dec(command, "link"), dec(command, "title")); }},
        {"shareqqfriend", [&] { share()->shareToQQ(dec(command, "txt"), dec(command, "thumb"), dec(command, "link"), dec(command, "title")); }},
        {"setshareinfo",
         [&] {
             // Every field is overwritten, so a parameter missing from this command clears the
             // value an earlier command set.
             strShareText = dec(command, "txt");
             strShareLink = dec(command, "link");
             strShareImg = dec(command, "thumb");
             strShareTitle = dec(command, "title");
         }},
        {"wx_login", [&] { loginWeixin(); }},
        {"setmyapp",
         [&] {
             if (const auto navigation = navigationController()) pushSettingsScreen(*navigation);
         }},
        {"openpic", [&] { openPhotoBrowser(dec(command, "nowpic"), dec(command, "tolpic")); }},
        {"sharecopy", [&] { shareCopy(dec(command, "copytxt"), dec(command, "tolpic")); }},
        {"catpic",
         [&] {
             // Values are clamped to unsigned 32 bits: "-5" and "abc" give 0, and "120px" gives
             // 120. All four fields are set before openGallery runs.
             imgHeight = web::uint32Value(raw(command, "h"));
             imgWidth = web::uint32Value(raw(command, "w"));
             filetxt = web::uint32Value(raw(command, "filetxt"));
             strBkUrl = dec(command, "bkurl");
             openGallery();
         }},
        {"refreshparent",
         [&] {
             // The raw value is stored even when it is not "1"; in that case no ancestor is
             // reloaded.
             strRefreshpare = raw(command, "parent");
             if (strRefreshpare == "1") walkAncestors();
         }},
        {"refresherrorpage", [&] { refreshPage(); }},
        {"copytxt", [&] { copyText(dec(command, "txt")); }},
        {"goBack",
         [&] {
             // Ancestors reload before this page is popped with animation.
             if (raw(command, "refresh") == "1") walkAncestors();
             if (auto nav = navigationController()) nav->pop(true);
         }},
        {"hidetab",
         [&] {
             if (auto tabs = web::rootTabBarController()) tabs->setTabBarHidden(true);
         }},
        {"setaccount", [] {}},
        {"requestLocation", [&] { GetLocationInfo(); }},
        {"setcheckwhenreturn", [&] { setCheckWhenReturn(raw(command, "webjs")); }},
    }};
    // Linear search by exact, case-sensitive name: the first match runs, and an unknown name such
    // as "goback" does nothing.
    for (const auto& [commandName, run] : table) {
        if (commandName == name) {
            run();
            return;
        }
    }
}

void QLBWebViewController::openPage(const OptString& address, const OptString& title, const OptString& share) {
    // No page is opened without an address to open (a missing or undecodable
    // url, or an own address without scheme and host).
    const auto target = web::newOpenAddress(address, url);
    if (!target) {
        platform::log("newopen: no address to open");
        return;
    }
    auto page = QLBWebViewController::create();
    // The new page records this page as its parent, so walkAncestors on the new page reaches this
    // one.
    page->pareView = std::static_pointer_cast<QLBWebViewController>(shared_from_this());
    page->url = target;
    page->strTitle = title;
    // Only share "0" gives the back-only title layout; none or any other value gives back plus
    // share.
    page->nTitlePos = share == "0" ? TitlePosBack : TitlePosBackShare;
    if (auto nav = navigationController()) nav->push(page, false);
}

void QLBWebViewController::walkAncestors() {
    // Starts at the parent, not this page, and reloads each ancestor up to the first page that has
    // no parent.
    for (auto ancestor = pareView; ancestor; ancestor = ancestor->pareView) ancestor->reloadPage();
}

void QLBWebViewController::openPhotoBrowser(const OptString& nowpic, const OptString& tolpic) {
    // Without a list there is nothing to browse, so no browser is shown.
    if (!tolpic) {
        platform::log("openpic: no pictures");
        return;
    }
    auto browser = std::make_shared<ui::PhotoBrowser>();
    std::size_t start = 0;
    // The index counts every piece, valid or not, so it matches positions in pictures.
    std::size_t index = 0;
    std::string_view rest = *tolpic;
    for (;;) {
        const auto comma = rest.find(',');
        // Empty pieces are kept: "a,,b" gives three entries.
        const std::string_view piece = rest.substr(0, comma);
        // Each piece is read as a URL; relative ones are kept as written.
        const bool valid = platform::net::Url::isReference(piece);
        // A piece that is not a URL reference becomes an empty slot rather than being skipped, so
        // positions stay aligned with the page's list.
        browser->pictures.push_back(valid ? OptString(std::string(piece)) : std::nullopt);
        // The last matching piece wins. Example: tolpic "x,y,y" with nowpic "y" starts at 2; with
        // no match the browser starts at 0.
        if (nowpic && platform::equalsFoldingCase(piece, *nowpic)) start = index;
        ++index;
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    browser->currentIndex = start;
    browser->show(browser);
}

void QLBWebViewController::copyText(const OptString& text) {
    // Text that is missing or cannot be decoded is not copied, and the user is
    // not told it was.
    if (!text) {
        platform::log("copytxt: nothing to copy");
        return;
    }
    // The alert appears only after the pasteboard has been set.
    ui::Pasteboard::general().setString(text);
    ui::SystemAlert::show("", "内容已复制到剪切板！", "确定");
}

void QLBWebViewController::setCheckWhenReturn(const OptString& webjs) {
    // The flag is set even when the name is refused, which leaves mstrRunjsWhenreturn none.
    mbChechWhenreturn = true;
    // Only a plain function name may be called later; anything else is not kept.
    mstrRunjsWhenreturn = webjs && isScriptName(*webjs) ? webjs : std::nullopt;
}
