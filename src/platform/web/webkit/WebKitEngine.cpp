#include "platform/web/webkit/WebKitEngine.h"

#include <webkit/webkit.h>

#include <charconv>
#include <chrono>

#include "platform/core/Log.h"
#include "platform/net/Errors.h"
#include "platform/net/Url.h"
#include "platform/runloop/RunLoop.h"
#include "platform/web/webkit/LoadErrors.h"
#include "platform/web/webkit/WebKitRuntime.h"

namespace platform::web::webkit {

namespace {

constexpr const char* kBlankDocument = "about:blank";

// A decision waits in the run loop's queue; one never taken is refused.
class PendingDecision {
public:
    explicit PendingDecision(WebKitPolicyDecision* decision) : decision_(WEBKIT_POLICY_DECISION(g_object_ref(decision))) {}
    ~PendingDecision() {
        if (!taken_) webkit_policy_decision_ignore(decision_);
        g_object_unref(decision_);
    }
    PendingDecision(const PendingDecision&) = delete;
    PendingDecision& operator=(const PendingDecision&) = delete;

    WebKitPolicyDecision* get() const { return decision_; }
    void use() { take(true); }
    void ignore() { take(false); }

private:
    void take(bool use) {
        if (taken_) return;
        taken_ = true;
        if (use) webkit_policy_decision_use(decision_);
        else webkit_policy_decision_ignore(decision_);
    }
    WebKitPolicyDecision* decision_;
    bool taken_ = false;
};

// A blocked request's document shows under the address it was asked for.
std::string shownAddress(const char* uri) {
    std::string text = uri ? uri : "";
    const std::string prefix = std::string(kBlockedScheme) + ":";
    if (text.starts_with(prefix)) text.erase(0, prefix.size());
    return text;
}

std::string requestUri(WebKitPolicyDecision* decision) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    return uri ? uri : "";
}

// Seconds as the shortest text that reads back the same ("2", "1.5"), in any locale.
std::string secondsText(double seconds) {
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, seconds).ptr;
    return std::string(text, end);
}

struct PendingScript {
    bool done = false;
    std::string result;
};

void scriptEvaluated(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<PendingScript>> pending(static_cast<std::shared_ptr<PendingScript>*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error) {
        if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) log(std::string("page script failed: ") + error->message);
        g_error_free(error);
    } else if (value) {
        if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
            char* text = jsc_value_to_string(value);
            (*pending)->result = text ? text : "";
            g_free(text);
        }
        g_object_unref(value);
    }
    (*pending)->done = true;
}

}  // namespace

WebKitEngine::WebKitEngine(WebEngineClient& client) : client_(client) {
    auto& runtime = WebKitRuntime::shared();
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", runtime.context(), "network-session",
                                         runtime.session(), nullptr));
    g_object_ref_sink(view_);
    g_signal_connect(view_, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer self) -> gboolean {
                         if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
                         static_cast<WebKitEngine*>(self)->onDecidePolicy(decision,
                                                                          type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION);
                         return TRUE;
                     }),
                     this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                         static_cast<WebKitEngine*>(self)->onLoadEvent(event);
                     }),
                     this);
    g_signal_connect(view_, "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, char* uri, GError* error, gpointer self) -> gboolean {
                         static_cast<WebKitEngine*>(self)->onLoadFailed(uri ? uri : "", loadErrorCode(error), error->message);
                         return TRUE;
                     }),
                     this);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
                         static_cast<WebKitEngine*>(self)->onProcessTerminated(reason);
                     }),
                     this);
}

WebKitEngine::~WebKitEngine() {
    stopLoadTimer();
    g_signal_handlers_disconnect_by_data(view_, this);
    endCountedLoad();
    webkit_web_view_stop_loading(view_);
    g_object_unref(view_);
}

template <typename Work>
void WebKitEngine::queue(Work work) {
    std::weak_ptr<int> life = life_;
    RunLoop::main().post([this, life, work = std::move(work)]() mutable {
        if (life.expired()) return;
        auto hold = client_.retain();
        work();
    });
}

void WebKitEngine::onDecidePolicy(WebKitPolicyDecision* decision, bool newWindow) {
    auto pending = std::make_shared<PendingDecision>(decision);
    // The empty document scripts need is ours: no gate, and no waiting in the queue.
    if (blankLoading_ && !newWindow && requestUri(decision) == kBlankDocument) {
        pending->use();
        return;
    }
    queue([this, pending, newWindow] {
        auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(pending->get()));
        const std::string uri = requestUri(pending->get());
        // A frame's navigation names its frame; the main frame's does not.
        const bool mainFrame = newWindow || webkit_navigation_action_get_frame_name(action) == nullptr;
        const bool requested = mainFrame && requestedUri_ == uri;
        if (requested) requestedUri_.reset();
        if (letThrough(action, newWindow, uri, mainFrame)) {
            pending->use();
        } else if (requested && !loading_) {
            // The load we were asked for ends here, before it started.
            stopLoadTimer();
            endCountedLoad();
        }
    });
}

bool WebKitEngine::letThrough(WebKitNavigationAction* action, bool newWindow, const std::string& uri, bool mainFrame) {
    const auto url = net::Url::parse(uri);
    if (!url) {
        log("refused a page navigation to an address that does not parse");
        return false;
    }
    const auto type = static_cast<NavigationType>(webkit_navigation_action_get_navigation_type(action));
    // The rules in force when a load starts decide its requests.
    WebKitRuntime::shared().pushRules();
    if (!client_.decidePolicy(net::UrlRequest{*url}, type, mainFrame)) return false;
    if (newWindow) {
        log("a page asked for a new window; pages open no windows: " + uri);
        return false;
    }
    const bool web = url->hasScheme("http") || url->hasScheme("https");
    const bool own = ownDocument_ && *ownDocument_ == uri;
    const bool blank = uri == kBlankDocument || (!mainFrame && url->hasScheme("data"));
    if (url->hasScheme("file") && !own) {
        log("refused a page navigation to a local file: " + uri);
        return false;
    }
    if (!web && !own && !blank) {
        log("refused a page navigation to a non-web address: " + url->scheme() + ":");
        return false;
    }
    if (mainFrame) mainDocumentUrl_ = uri;
    // Our own document is let through once; the end of an earlier load must not clear it first.
    if (own) ownDocument_.reset();
    return true;
}

void WebKitEngine::onLoadEvent(int event) {
    if (blankLoading_) {
        if (event == WEBKIT_LOAD_FINISHED) {
            blankLoading_ = false;
            hasDocument_ = true;
        }
        return;
    }
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            queue([this] { loadStartedTask(); });
            break;
        case WEBKIT_LOAD_COMMITTED:
            queue([this, shown = shownAddress(webkit_web_view_get_uri(view_))] {
                documentUrl_ = shown;
                hasDocument_ = true;
            });
            break;
        case WEBKIT_LOAD_FINISHED:
            queue([this] { loadEndedTask(); });
            break;
        default:
            break;
    }
}

void WebKitEngine::loadStartedTask() {
    failed_ = false;
    timedOut_ = false;
    loading_ = true;
    if (!countedLoad_) {
        // Waiting for idle waits for the page too.
        RunLoop::main().beginBackgroundWork();
        countedLoad_ = true;
    }
    startLoadTimer();
    client_.loadStarted();
}

void WebKitEngine::loadEndedTask() {
    loading_ = false;
    stopLoadTimer();
    if (!failed_) client_.loadFinished();
    endCountedLoad();
}

void WebKitEngine::onLoadFailed(const std::string& uri, int code, const std::string& message) {
    if (blankLoading_) {
        blankLoading_ = false;
        return;
    }
    queue([this, uri, code, message] {
        failed_ = true;
        client_.loadFailed({timedOut_ ? net::kTimedOut : code, message, shownAddress(uri.c_str())});
    });
}

void WebKitEngine::onProcessTerminated(int reason) {
    blankLoading_ = false;
    hasDocument_ = false;
    queue([this, reason] {
        log(reason == WEBKIT_WEB_PROCESS_CRASHED                  ? "the page's web process crashed"
            : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "the page's web process exceeded its memory limit"
                                                                  : "the page's web process was ended");
        stopLoadTimer();
        loading_ = false;
        failed_ = true;
        client_.loadFailed({net::kNetworkConnectionLost, "web process ended", mainDocumentUrl_.value_or("")});
        endCountedLoad();
    });
}

void WebKitEngine::startLoadTimer() {
    stopLoadTimer();
    const auto ms = static_cast<guint>(WebKitRuntime::shared().timeouts().load * 1000.0);
    loadTimer_ = g_timeout_add(ms, +[](gpointer data) -> gboolean {
        static_cast<WebKitEngine*>(data)->loadTimedOut();
        return G_SOURCE_REMOVE;
    }, this);
}

void WebKitEngine::loadTimedOut() {
    loadTimer_ = 0;
    timedOut_ = true;
    const bool started = loading_;
    const std::string address = started ? mainDocumentUrl_.value_or("") : requestedUri_.value_or("");
    log("page load timed out: " + address);
    webkit_web_view_stop_loading(view_);
    if (started) return;  // WebKit reports the stopped load as failed
    // A load asked for that never started: nothing else will report it.
    requestedUri_.reset();
    queue([this, address] {
        endCountedLoad();
        client_.loadFailed({net::kTimedOut, "timed out", address});
    });
}

void WebKitEngine::stopLoadTimer() {
    if (loadTimer_ != 0) g_source_remove(loadTimer_);
    loadTimer_ = 0;
}

void WebKitEngine::endCountedLoad() {
    if (!countedLoad_) return;
    countedLoad_ = false;
    RunLoop::main().endBackgroundWork();
}

void WebKitEngine::beginRequestedLoad(std::string uri) {
    // Waiting for idle waits from the request on, not only once WebKit starts the load.
    requestedUri_ = std::move(uri);
    if (!countedLoad_) {
        RunLoop::main().beginBackgroundWork();
        countedLoad_ = true;
    }
    if (!loading_) startLoadTimer();
}

void WebKitEngine::loadRequest(const net::UrlRequest& request) {
    ownDocument_.reset();
    const std::string uri = request.url.absoluteString();
    beginRequestedLoad(uri);
    webkit_web_view_load_uri(view_, uri.c_str());
}

void WebKitEngine::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    ownDocument_ = baseUrl;
    beginRequestedLoad(baseUrl);
    webkit_web_view_load_html(view_, html.c_str(), baseUrl.c_str());
}

void WebKitEngine::reload() {
    const char* uri = webkit_web_view_get_uri(view_);
    beginRequestedLoad(uri ? uri : "");
    webkit_web_view_reload(view_);
}

void WebKitEngine::stopLoading() { webkit_web_view_stop_loading(view_); }

bool WebKitEngine::canGoBack() const { return webkit_web_view_can_go_back(view_); }

void WebKitEngine::goBack() {
    auto* item = webkit_back_forward_list_get_back_item(webkit_web_view_get_back_forward_list(view_));
    if (!item) return;
    beginRequestedLoad(webkit_back_forward_list_item_get_uri(item));
    webkit_web_view_go_back(view_);
}

std::size_t WebKitEngine::historyLength() const {
    auto* list = webkit_web_view_get_back_forward_list(view_);
    GList* back = webkit_back_forward_list_get_back_list(list);
    GList* forward = webkit_back_forward_list_get_forward_list(list);
    const std::size_t length = g_list_length(back) + g_list_length(forward) +
                               (webkit_back_forward_list_get_current_item(list) ? 1 : 0);
    g_list_free(back);
    g_list_free(forward);
    return length;
}

bool WebKitEngine::navigate(const net::Url& url, NavigationType type) {
    if (type != NavigationType::Other) return false;
    const std::string uri = url.absoluteString();
    beginRequestedLoad(uri);
    webkit_web_view_load_uri(view_, uri.c_str());
    return true;
}

bool WebKitEngine::waitUntil(const bool& flag, double seconds) {
    // The main context runs WebKit's replies; our own tasks wait for the next pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!flag) {
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        GSource* timer = g_timeout_source_new(static_cast<guint>(left * 1000.0) + 1);
        g_source_set_callback(timer, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(timer, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        g_source_destroy(timer);
        g_source_unref(timer);
    }
    return true;
}

bool WebKitEngine::ensureDocument() {
    if (hasDocument_) return true;
    if (!blankLoading_) {
        blankLoading_ = true;
        webkit_web_view_load_uri(view_, kBlankDocument);
    }
    return waitUntil(hasDocument_, WebKitRuntime::shared().timeouts().script);
}

std::string WebKitEngine::evaluateScript(const std::string& script) {
    const double limit = WebKitRuntime::shared().timeouts().script;
    if (!ensureDocument()) {
        log("no document to run a script in");
        return {};
    }
    auto pending = std::make_shared<PendingScript>();
    GCancellable* cancellable = g_cancellable_new();
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        cancellable, scriptEvaluated, new std::shared_ptr<PendingScript>(pending));
    const bool answered = waitUntil(pending->done, limit);
    if (!answered) {
        // A script that never returns holds its web process: end it; the page then fails
        // like a crashed one and shows the offline page.
        g_cancellable_cancel(cancellable);
        log("a page script did not answer within " + secondsText(limit) + " s; ending its web process");
        webkit_web_view_terminate_web_process(view_);
    }
    g_object_unref(cancellable);
    return answered ? pending->result : std::string();
}

}  // namespace platform::web::webkit
