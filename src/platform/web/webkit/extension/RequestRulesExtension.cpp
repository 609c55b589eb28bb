// The web process extension: every request a page makes carries the client's
// user agent, and a request to a host outside the allow-list is re-pointed to
// the client's blocked scheme (one blank byte), so the host is never contacted.
// WebSockets do not pass through requests: every frame's WebSocket refuses a
// host outside the allow-list before it connects. The rules arrive with the
// process and again whenever the client changes them. The client's decisions
// do not say which frame a navigation is for: the extension answers whether a
// frame element of the page names the address.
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

// Wraps the frame's WebSocket: construction asks the allow-list first and throws
// a SecurityError, as a browser does for a forbidden address, for a blocked host.
constexpr const char* kWebSocketGuard = R"JS((function(allowed) {
  var Native = window.WebSocket;
  if (typeof Native !== 'function') return;
  var Guarded = new Proxy(Native, {
    construct: function(target, args, newTarget) {
      var address = String(args[0]);
      try { address = new URL(address, document.baseURI).href; } catch (e) {}
      if (!allowed(address))
        throw new DOMException("The host of '" + address + "' is not on the domain list", 'SecurityError');
      return Reflect.construct(target, args, newTarget);
    }
  });
  Object.defineProperty(window, 'WebSocket', {value: Guarded, writable: true, configurable: true, enumerable: false});
}))JS";

// A followed link in the main frame to a blocked host is not followed by the page: the
// client shows the filter's answer for it, judged like any followed link.
constexpr const char* kLinkGuard = R"JS((function(blockedLink) {
  window.addEventListener('click', function(event) {
    if (event.defaultPrevented || !event.target || !event.target.closest) return;
    var link = event.target.closest('a[href]');
    if (!link || (link.target && link.target !== '_self' && link.target !== '_top')) return;
    if (blockedLink(link.href)) event.preventDefault();
  });
}))JS";

gboolean followBlockedLink(const char* uri, gpointer data) {
    auto* page = WEBKIT_WEB_PAGE(data);
    auto* extension = static_cast<WebKitWebProcessExtension*>(g_object_get_data(G_OBJECT(page), "pandori-extension"));
    if (!extension || !blocked(rulesOf(extension), uri)) return FALSE;
    webkit_web_page_send_message_to_view(
        page, webkit_user_message_new(platform::web::webkit::kBlockedLinkMessage, g_variant_new_string(uri)), nullptr,
        nullptr, nullptr);
    return TRUE;
}

// Runs `script` (a function of one argument) with a native function as that argument.
void installGuard(JSCContext* context, const char* script, GCallback native, gpointer data) {
    JSCValue* check = jsc_value_new_function(context, nullptr, native, data, nullptr, G_TYPE_BOOLEAN, 1, G_TYPE_STRING);
    JSCValue* guard = jsc_context_evaluate(context, script, -1);
    JSCValue* done = jsc_value_function_call(guard, JSC_TYPE_VALUE, check, G_TYPE_NONE);
    g_object_unref(done);
    g_object_unref(guard);
    g_object_unref(check);
}

gboolean webSocketAllowed(const char* uri, gpointer data) {
    return !blocked(rulesOf(WEBKIT_WEB_PROCESS_EXTENSION(data)), uri);
}

// Whether a frame element of the document, or of a frame document it can reach, names
// the address: its src, or its srcdoc for about:srcdoc. Run in a world of our own, so
// the page's script cannot change the answer.
constexpr const char* kFrameQuery = R"JS((function(address) {
  function names(frame, base) {
    if (address === 'about:srcdoc') return frame.hasAttribute('srcdoc');
    var source = frame.getAttribute('src');
    if (!source) return false;
    try { return new URL(source, base).href === address; } catch (e) { return false; }
  }
  function holds(doc) {
    var frames = doc.querySelectorAll('iframe, frame');
    for (var i = 0; i < frames.length; ++i) {
      if (names(frames[i], doc.baseURI)) return true;
      var inner = null;
      try { inner = frames[i].contentDocument; } catch (e) {}
      if (inner && holds(inner)) return true;
    }
    return false;
  }
  return holds(document);
}))JS";

WebKitScriptWorld* queryWorld() {
    static WebKitScriptWorld* const world = webkit_script_world_new();
    return world;
}

bool frameNames(WebKitFrame* mainFrame, const char* address) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(mainFrame, queryWorld());
    JSCValue* query = jsc_context_evaluate(context, kFrameQuery, -1);
    JSCValue* answer = jsc_value_function_call(query, G_TYPE_STRING, address, G_TYPE_NONE);
    const bool named = jsc_value_is_boolean(answer) && jsc_value_to_boolean(answer);
    g_object_unref(answer);
    g_object_unref(query);
    g_object_unref(context);
    return named;
}

gboolean onPageMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    if (g_strcmp0(webkit_user_message_get_name(message), platform::web::webkit::kFrameQueryMessage) != 0) return FALSE;
    GVariant* address = webkit_user_message_get_parameters(message);
    auto* mainFrame = static_cast<WebKitFrame*>(g_object_get_data(G_OBJECT(page), "pandori-main-frame"));
    const bool named = mainFrame && address && g_variant_is_of_type(address, G_VARIANT_TYPE_STRING) &&
                       frameNames(mainFrame, g_variant_get_string(address, nullptr));
    webkit_user_message_send_reply(message, webkit_user_message_new(platform::web::webkit::kFrameQueryMessage,
                                                                    g_variant_new_boolean(named)));
    return TRUE;
}

void onWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer data) {
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    installGuard(context, kWebSocketGuard, G_CALLBACK(webSocketAllowed), data);
    if (webkit_frame_is_main_frame(frame)) {
        g_object_set_data(G_OBJECT(page), "pandori-extension", data);
        g_object_set_data_full(G_OBJECT(page), "pandori-main-frame", g_object_ref(frame), g_object_unref);
        installGuard(context, kLinkGuard, G_CALLBACK(followBlockedLink), page);
    }
    g_object_unref(context);
}

void onPageCreated(WebKitWebProcessExtension* extension, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "send-request", G_CALLBACK(onSendRequest), extension);
    g_signal_connect(page, "user-message-received", G_CALLBACK(onPageMessage), nullptr);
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
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(onWindowObjectCleared), extension);
}
