// The web process extension: every request a page makes carries the client's
// user agent, and a request to a host outside the allow-list is re-pointed to
// the client's blocked scheme (one blank byte), so the host is never contacted.
// The rules arrive with the process and again whenever the client changes them.
#include <webkit/webkit-web-process-extension.h>

#include <memory>
#include <string>

#include "platform/web/HostRule.h"
#include "platform/web/webkit/RulesMessage.h"
#include "platform/web/webkit/WebKitRuntime.h"

namespace {

using platform::web::webkit::WireRules;

// The rules of this web process, kept on its extension object.
WireRules& rulesOf(WebKitWebProcessExtension* extension) {
    auto* rules = static_cast<WireRules*>(g_object_get_data(G_OBJECT(extension), "pandori-rules"));
    if (!rules) {
        rules = new WireRules();
        g_object_set_data_full(G_OBJECT(extension), "pandori-rules", rules, [](gpointer data) { delete static_cast<WireRules*>(data); });
    }
    return *rules;
}

bool blocked(const WireRules& rules, const char* uri) {
    if (!rules.filtering || !uri) return false;
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return false;
    const char* host = g_uri_get_host(parsed);
    // Addresses without a host (data:, about:, our own file: pages) are not filtered.
    const bool result = host && *host && !platform::web::hostAllowedBy(rules.allowedHosts, host);
    g_uri_unref(parsed);
    return result;
}

gboolean onSendRequest(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer data) {
    const auto& rules = rulesOf(WEBKIT_WEB_PROCESS_EXTENSION(data));
    const char* uri = webkit_uri_request_get_uri(request);
    if (blocked(rules, uri)) {
        const std::string target = std::string(platform::web::webkit::kBlockedScheme) + ":" + uri;
        webkit_uri_request_set_uri(request, target.c_str());
        return FALSE;
    }
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request); headers && !rules.userAgent.empty())
        soup_message_headers_replace(headers, "User-Agent", rules.userAgent.c_str());
    return FALSE;
}

void onPageCreated(WebKitWebProcessExtension* extension, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "send-request", G_CALLBACK(onSendRequest), extension);
}

void onMessage(WebKitWebProcessExtension* extension, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), platform::web::webkit::kRulesMessage) != 0) return;
    WireRules rules;
    if (platform::web::webkit::decodeRules(webkit_user_message_get_parameters(message), rules))
        rulesOf(extension) = std::move(rules);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize_with_user_data(WebKitWebProcessExtension* extension,
                                                                                      const GVariant* userData) {
    platform::web::webkit::decodeRules(const_cast<GVariant*>(userData), rulesOf(extension));
    g_signal_connect(extension, "page-created", G_CALLBACK(onPageCreated), nullptr);
    g_signal_connect(extension, "user-message-received", G_CALLBACK(onMessage), nullptr);
}
