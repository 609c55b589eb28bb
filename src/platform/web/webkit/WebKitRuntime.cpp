#include "platform/web/webkit/WebKitRuntime.h"

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <unistd.h>

#include <algorithm>
#include <memory>

#include "platform/core/Log.h"
#include "platform/runloop/RunLoop.h"
#include "platform/web/RequestRules.h"
#include "platform/web/webkit/RulesMessage.h"
#include "platform/web/webkit/WebKitEngine.h"

namespace platform::web::webkit {

namespace {

// WebKit's callbacks run in GLib's default main context; the run loop serves it.
class GlibPump final : public EventPump {
public:
    bool dispatchReady() override {
        bool any = false;
        // Bounded, so a source that is always ready cannot starve the run loop's tasks.
        for (int i = 0; i < 64 && g_main_context_iteration(nullptr, FALSE); ++i) any = true;
        return any;
    }
    void wait(double seconds) override {
        const auto ms = static_cast<guint>(std::clamp(seconds, 0.0, 3600.0) * 1000.0);
        GSource* timer = g_timeout_source_new(ms);
        g_source_set_callback(timer, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(timer, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        g_source_destroy(timer);
        g_source_unref(timer);
    }
    void wake() override { g_main_context_wakeup(nullptr); }
};

WireRules wireRules() {
    const auto rules = currentRequestRules();
    return {rules.userAgent, rules.allowedHosts.has_value(), rules.allowedHosts.value_or(std::vector<std::string>{})};
}

std::string serialise(const WireRules& rules) {
    std::string text = rules.userAgent + '\n' + (rules.filtering ? "1" : "0");
    for (const auto& host : rules.allowedHosts) text += '\n' + host;
    return text;
}

// Blocked requests get one blank byte of plain text; nothing is fetched.
void answerBlocked(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(" ", 1, nullptr);
    webkit_uri_scheme_request_finish(request, stream, 1, "text/plain");
    g_object_unref(stream);
}

// Off screen, GTK has no use for the accessibility bus or the desktop session's
// bus, and would only warn that it cannot reach them. A setting of the user's own stays.
void quietDesktopServices() {
    g_setenv("GTK_A11Y", "none", FALSE);
    g_setenv("NO_AT_BRIDGE", "1", FALSE);
    if (!g_getenv("DBUS_SESSION_BUS_ADDRESS")) g_setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
}

// WebKit's sandbox stays on; as root it cannot start (its user namespaces are refused),
// so there, and only there, pages run without it, and the run says so once.
void keepSandboxWherePossible() {
    constexpr const char* kNoSandbox = "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS";
    if (::geteuid() != 0 || g_getenv(kNoSandbox)) return;
    g_setenv(kNoSandbox, "1", TRUE);
    log("WebKit's sandbox cannot start for the root user; pages run without it");
}

std::unique_ptr<WebKitRuntime> gRuntime;

}  // namespace

WebKitRuntime& WebKitRuntime::shared() { return *gRuntime; }

bool WebKitRuntime::start(std::string& error) {
    quietDesktopServices();
    keepSandboxWherePossible();
    if (!gtk_init_check()) {
        error = "the WebKit engine needs a display; without one, run: xvfb-run -a ./scripts/run.sh --engine webkit";
        return false;
    }
    context_ = webkit_web_context_new();
    session_ = webkit_network_session_new_ephemeral();
    webkit_web_context_register_uri_scheme(context_, kBlockedScheme, answerBlocked, nullptr, nullptr);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context_),
                                                                 kBlockedScheme);
    // Each new web process starts with the extension and the rules in force.
    g_signal_connect(context_, "initialize-web-process-extensions", G_CALLBACK(+[](WebKitWebContext* context, gpointer) {
                         webkit_web_context_set_web_process_extensions_directory(context, PANDORI_WEB_EXTENSION_DIR);
                         webkit_web_context_set_web_process_extensions_initialization_user_data(context,
                                                                                               encodeRules(wireRules()));
                     }),
                     nullptr);
    return true;
}

void WebKitRuntime::pushRules() {
    const auto rules = wireRules();
    auto text = serialise(rules);
    if (text == sentRules_) return;
    sentRules_ = std::move(text);
    webkit_web_context_send_message_to_all_extensions(context_, webkit_user_message_new(kRulesMessage, encodeRules(rules)));
}

void WebKitRuntime::endLoads() {
    ending_ = true;
    for (auto* engine : engines_) engine->stopCountingLoads();
}

bool installWebKitEngine(std::string& error, EngineTimeouts timeouts) {
    if (!gRuntime) {
        auto runtime = std::unique_ptr<WebKitRuntime>(new WebKitRuntime());
        if (!runtime->start(error)) return false;
        gRuntime = std::move(runtime);
    }
    gRuntime->timeouts_ = timeouts;
    RunLoop::main().setPump(std::make_shared<GlibPump>());
    setRequestRulesListener([] { WebKitRuntime::shared().pushRules(); });
    setWebEngineFactory([](WebEngineClient& client) -> std::unique_ptr<WebEngine> {
        return std::make_unique<WebKitEngine>(client);
    });
    setPageLoadCanceller([] { WebKitRuntime::shared().endLoads(); });
    return true;
}

}  // namespace platform::web::webkit
