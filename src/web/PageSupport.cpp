/*
 * Implements the helpers that both page containers share, using the platform's web view, bundle,
 * URL parser and application object. isTrustedDocument decides whether a bridge command may run.
 * newOpenAddress resolves the address a new page loads against the opener's own address.
 * wxLoginParamsScript builds a javascript: address that carries a JSON record. showLocalPage and
 * rootTabBarController reach the bundle and the key window. Each function reads the platform's
 * shared objects when it is called rather than keeping them.
 */
#include "web/PageSupport.h"

#include "platform/core/Text.h"
#include "platform/net/Url.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Application.h"
#include "web/DomainList.h"
#include "web/JsonEscape.h"
#include "web/PageSetSwitcher.h"
#include "web/PercentCoding.h"

namespace web {

bool isTrustedDocument(const platform::web::WebView& view, bool showedLocalPage) {
    const auto document = view.documentUrl();
    // A view with no document yet is never trusted.
    if (!document) return false;
    // The bundle address counts only when the caller itself showed the offline page and the
    // document is exactly that address; anything else goes on to the host check.
    if (showedLocalPage && *document == platform::store::Bundle::main().bundleUrl()) return true;
    const auto url = platform::net::Url::parse(*document);
    // Documents without a host, such as file addresses, fail here.
    if (!url || !url->hasHost()) return false;
    if (!url->hasScheme("http") && !url->hasScheme("https")) return false;
    // When no domain list is available, every host is refused.
    const auto list = currentDomainList();
    return list && hostAllowed(*list, url->host());
}

std::optional<std::string> newOpenAddress(const std::optional<std::string>& value, const std::optional<std::string>& ownUrl) {
    if (!value) return std::nullopt;
    if (value->size() >= 8 && value->compare(0, 7, "http://") == 0) return value;
    const auto base = ownUrl ? platform::net::Url::parse(*ownUrl) : std::nullopt;
    // Without a parsed own address that carries a scheme and a host, there is nothing to resolve
    // against.
    if (!base || !base->hasHost() || base->scheme().empty()) return std::nullopt;
    // The port stays: a page on a site with a port opens pages on that same site.
    const std::string port = base->port() ? ":" + std::to_string(*base->port()) : "";
    return base->scheme() + "://" + base->host() + port + *value;
}

std::string wxLoginParamsScript(const std::optional<std::map<std::string, std::string>>& record) {
    std::string text;
    if (record) {
        // A missing key is written as the describe text of an empty optional rather than dropped,
        // so all four fields are always present.
        auto field = [&](const char* key) {
            auto it = record->find(key);
            // Values are JSON-escaped so no record can break out of its string.
            return it == record->end() ? platform::describe(std::nullopt) : jsonEscape(it->second);
        };
        // Four fixed keys in a fixed order; any other keys in the record are ignored.
        const std::string json = "{\"nickname\":\"" + field("nickname") + "\",\"openid\":\"" + field("openid") +
                                 "\",\"unionid\":\"" + field("unionid") + "\",\"headimgurl\":\"" + field("headimgurl") + "\"}";
        // Percent-escaping turns the JSON's double quotes into %22, so they cannot end the string
        // literal below.
        text = addPercentEscapes(json);
    }
    // With no record the address calls wx_login_params with an empty string.
    return "javascript:wx_login_params(\"" + text + "\")";
}

bool showLocalPage(platform::web::WebView& view, const std::string& name) {
    const auto& bundle = platform::store::Bundle::main();
    // A missing resource loads nothing and returns false, leaving the view as it was.
    const auto html = bundle.readResource(name, "html");
    if (!html) return false;
    // The bundle address as base lets relative links resolve inside the bundle, and it is the
    // address isTrustedDocument compares against.
    view.loadHTMLString(*html, bundle.bundleUrl());
    return true;
}

std::shared_ptr<platform::ui::TabBarController> rootTabBarController() {
    auto window = platform::ui::Application::shared().keyWindow();
    if (!window) return nullptr;
    return std::dynamic_pointer_cast<platform::ui::TabBarController>(window->rootViewController());
}

}  // namespace web

std::shared_ptr<PageSetSwitcher> applicationPageSetSwitcher() {
    return std::dynamic_pointer_cast<PageSetSwitcher>(platform::ui::Application::shared().delegate());
}
