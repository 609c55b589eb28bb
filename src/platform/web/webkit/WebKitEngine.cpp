#include "platform/web/webkit/WebKitEngine.h"

#include <webkit/webkit.h>

#include <charconv>
#include <chrono>

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/net/Errors.h"
#include "platform/net/Url.h"
#include "platform/runloop/RunLoop.h"
#include "platform/web/RequestRules.h"
#include "platform/web/webkit/LoadErrors.h"
#include "platform/web/webkit/RulesMessage.h"
#include "platform/web/webkit/ScriptDialogs.h"
#include "platform/web/webkit/WebKitRuntime.h"

namespace platform::web::webkit {

namespace {

constexpr const char* kBlankDocument = "about:blank";
// The document of a frame element's srcdoc.
constexpr const char* kFrameElementDocument = "about:srcdoc";
// How long a page's web process has to stop a load that timed out before it is ended.
constexpr guint kStopGraceMs = 2000;

}  // namespace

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

namespace {

// The address a request re-pointed to the filter's answer was asked for; none for any other.
std::optional<std::string> blockedAddress(const std::string& uri) {
    const std::string prefix = std::string(kBlockedScheme) + ":";
    if (!uri.starts_with(prefix)) return std::nullopt;
    return uri.substr(prefix.size());
}

// A blocked request's document shows under the address it was asked for.
std::string shownAddress(const char* uri) {
    const std::string text = uri ? uri : "";
    return blockedAddress(text).value_or(text);
}

// WebKit keeps the blanks and other bytes of an opaque address (data:) as they are;
// the gate sees them escaped.
std::optional<net::Url> navigationUrl(const std::string& uri) {
    if (auto url = net::Url::parse(uri)) return url;
    return net::Url::parse(percentEscape(uri, "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"));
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

}  // namespace

// A question to the page in flight; waiting for idle waits for its answer.
struct WebKitEngine::FrameQuery {
    FrameQuery(WebKitEngine* engine, std::weak_ptr<int> life, std::function<void(bool)> answer)
        : engine(engine), life(std::move(life)), answer(std::move(answer)) {
        RunLoop::main().beginBackgroundWork();
    }
    ~FrameQuery() { RunLoop::main().endBackgroundWork(); }
    FrameQuery(const FrameQuery&) = delete;
    FrameQuery& operator=(const FrameQuery&) = delete;

    WebKitEngine* engine;
    std::weak_ptr<int> life;
    std::function<void(bool)> answer;
};

namespace {

void frameQueryAnswered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<WebKitEngine::FrameQuery> query(static_cast<WebKitEngine::FrameQuery*>(data));
    GError* error = nullptr;
    WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(source), result, &error);
    bool frame = false;
    if (reply) {
        GVariant* named = webkit_user_message_get_parameters(reply);
        frame = named && g_variant_is_of_type(named, G_VARIANT_TYPE_BOOLEAN) && g_variant_get_boolean(named);
        g_object_unref(reply);
    }
    // No answer (the page's process ended): taken for the main frame's, as the safer guess.
    if (error) g_error_free(error);
    if (!query->life.expired()) query->engine->onFrameQueryAnswered(std::move(query->answer), frame);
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
    runtime.add(this);
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", runtime.context(), "network-session",
                                         runtime.session(), nullptr));
    g_object_ref_sink(view_);
    window_ = gtk_window_new();
    gtk_window_set_child(GTK_WINDOW(window_), GTK_WIDGET(view_));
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
    g_signal_connect(view_, "script-dialog", G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) -> gboolean {
                         static_cast<WebKitEngine*>(self)->onScriptDialog(dialog);
                         return TRUE;
                     }),
                     this);
    for (const char* signal : {"notify::uri", "notify::is-loading"})
        g_signal_connect(view_, signal, G_CALLBACK(+[](WebKitWebView*, GParamSpec*, gpointer self) {
                             static_cast<WebKitEngine*>(self)->onAddressChanged();
                         }),
                         this);
    g_signal_connect(view_, "user-message-received",
                     G_CALLBACK(+[](WebKitWebView*, WebKitUserMessage* message, gpointer self) -> gboolean {
                         if (g_strcmp0(webkit_user_message_get_name(message), kBlockedLinkMessage) != 0) return FALSE;
                         GVariant* address = webkit_user_message_get_parameters(message);
                         if (address && g_variant_is_of_type(address, G_VARIANT_TYPE_STRING))
                             static_cast<WebKitEngine*>(self)->onBlockedLink(g_variant_get_string(address, nullptr));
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
    WebKitRuntime::shared().remove(this);
    stopLoadTimer();
    g_signal_handlers_disconnect_by_data(view_, this);
    // A page still loading may be one whose script loops: its web process would not hear
    // that the view is gone and would outlive the program. Each view has a process of its own.
    const bool underWay = countedLoad_ || loading_ || webkit_web_view_is_loading(view_);
    endCountedLoad();
    if (underWay) webkit_web_view_terminate_web_process(view_);
    else webkit_web_view_stop_loading(view_);
    gtk_window_destroy(GTK_WINDOW(window_));
    g_object_unref(view_);
}

void WebKitEngine::setShown(bool shown, Rect frame) {
    if (!shown) {
        gtk_widget_set_visible(window_, FALSE);
        return;
    }
    if (frame.w >= 1 && frame.h >= 1)
        gtk_window_set_default_size(GTK_WINDOW(window_), static_cast<int>(frame.w), static_cast<int>(frame.h));
    gtk_window_present(GTK_WINDOW(window_));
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
        const std::string uri = requestUri(pending->get());
        // The loads we start, and new windows, are the main frame's. WebKit does not say which
        // frame a navigation the page started is for: the page's extension says whether a
        // frame element names its address.
        if (newWindow || requestedUri_ == uri) {
            decideNavigation(*pending, newWindow, true);
            return;
        }
        askWhetherFrame(uri, [this, pending](bool frame) { decideNavigation(*pending, false, !frame); });
    });
}

void WebKitEngine::askWhetherFrame(const std::string& uri, std::function<void(bool)> answer) {
    auto query = std::make_unique<FrameQuery>(this, life_, std::move(answer));
    webkit_web_view_send_message_to_page(view_, webkit_user_message_new(kFrameQueryMessage, g_variant_new_string(uri.c_str())),
                                         nullptr, frameQueryAnswered, query.release());
}

void WebKitEngine::onFrameQueryAnswered(std::function<void(bool)> answer, bool frame) {
    queue([answer = std::move(answer), frame] { answer(frame); });
}

void WebKitEngine::decideNavigation(PendingDecision& pending, bool newWindow, bool mainFrame) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(pending.get()));
    const std::string uri = requestUri(pending.get());
    const bool requested = mainFrame && requestedUri_ == uri;
    if (requested) requestedUri_.reset();
    switch (judge(action, {uri, newWindow, mainFrame, requested})) {
        case Verdict::Load:
            pending.use();
            return;
        case Verdict::BlankAnswer:
            // Ignored before WebKit connects; the filter's answer shows in its place.
            pending.ignore();
            loadBlankAnswer(uri, true);
            return;
        case Verdict::Refuse:
            break;
    }
    if (requested && !loading_) {
        // The load we were asked for ends here, before it started.
        stopLoadTimer();
        endCountedLoad();
    }
}

WebKitEngine::Verdict WebKitEngine::judge(WebKitNavigationAction* action, const Navigation& navigation) {
    const auto address = blockedAddress(navigation.uri);
    if (!address) return letThrough(action, navigation);
    // The filter's answer loads only where we started it, in the main frame.
    const bool ours = navigation.mainFrame && !navigation.newWindow && blankAnswerFor_ && blankAnswerFor_->address == *address;
    if (!ours) {
        log("refused a page navigation to the filter's answer: " + *address);
        return Verdict::Refuse;
    }
    const bool judged = blankAnswerFor_->judged;
    blankAnswerFor_.reset();
    if (!judged && letThrough(action, {*address, false, true, true}) == Verdict::Refuse) return Verdict::Refuse;
    mainDocumentUrl_ = *address;
    return Verdict::Load;
}

WebKitEngine::Verdict WebKitEngine::letThrough(WebKitNavigationAction* action, const Navigation& navigation) {
    const auto& [uri, newWindow, mainFrame, requested] = navigation;
    const auto url = navigationUrl(uri);
    if (!url) {
        log("refused a page navigation to an address that does not parse");
        return Verdict::Refuse;
    }
    const auto type = static_cast<NavigationType>(webkit_navigation_action_get_navigation_type(action));
    // The rules in force when a load starts decide its requests.
    WebKitRuntime::shared().pushRules();
    if (!client_.decidePolicy(net::UrlRequest{*url}, type, mainFrame)) return Verdict::Refuse;
    if (newWindow) {
        log("a page asked for a new window; pages open no windows: " + uri);
        return Verdict::Refuse;
    }
    const bool web = url->hasScheme("http") || url->hasScheme("https");
    const bool own = ownDocument_ && *ownDocument_ == uri;
    // A frame's document may come from its own address (data:) or its element (srcdoc).
    const bool blank = uri == kBlankDocument || (!mainFrame && (url->hasScheme("data") || uri == kFrameElementDocument));
    if (url->hasScheme("file") && !own) {
        log("refused a page navigation to a local file: " + uri);
        return Verdict::Refuse;
    }
    if (!web && !own && !blank) {
        log("refused a page navigation to a non-web address: " + url->scheme() + ":");
        return Verdict::Refuse;
    }
    // Only the main frame's own load, once it starts, makes the address the main document's.
    if (mainFrame) pendingMainUrl_ = uri;
    if (requested) mainDocumentUrl_ = uri;
    // Our own document is let through once; the end of an earlier load must not clear it first.
    if (own) ownDocument_.reset();
    if (mainFrame && web && currentRequestRules().blocksHost(url->host())) return Verdict::BlankAnswer;
    return Verdict::Load;
}

void WebKitEngine::loadBlankAnswer(const std::string& address, bool judged) {
    blankAnswerFor_ = BlankAnswerLoad{address, judged};
    const std::string target = std::string(kBlockedScheme) + ":" + address;
    beginRequestedLoad(target);
    webkit_web_view_load_uri(view_, target.c_str());
}

void WebKitEngine::loadAddress(const std::string& uri) {
    // Judged before WebKit sees it: a load WebKit starts itself may connect ahead of its decision.
    const auto url = net::Url::parse(uri);
    if (url && (url->hasScheme("http") || url->hasScheme("https")) && currentRequestRules().blocksHost(url->host())) {
        loadBlankAnswer(uri, false);
        return;
    }
    beginRequestedLoad(uri);
    webkit_web_view_load_uri(view_, uri.c_str());
}

void WebKitEngine::onLoadEvent(int event) {
    if (blankLoading_) {
        if (event == WEBKIT_LOAD_FINISHED) {
            blankLoading_ = false;
            hasDocument_ = true;
        }
        return;
    }
    if (event == WEBKIT_LOAD_FINISHED) replacing_ = false;
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            queue([this] { loadStartedTask(); });
            break;
        case WEBKIT_LOAD_COMMITTED:
            queue([this, uri = std::string(webkit_web_view_get_uri(view_) ? webkit_web_view_get_uri(view_) : "")] {
                documentUrl_ = shownAddress(uri.c_str());
                blankAnswerShown_ = blockedAddress(uri).has_value();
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
    if (pendingMainUrl_) mainDocumentUrl_ = std::move(*pendingMainUrl_);
    pendingMainUrl_.reset();
    failed_ = false;
    timedOut_ = false;
    loading_ = true;
    // Waiting for idle waits for the page too.
    countLoad();
    startLoadTimer();
    client_.loadStarted();
}

void WebKitEngine::loadEndedTask() {
    loading_ = false;
    if (!failed_) client_.loadFinished();
    // A load asked for since (the offline page after a failure) keeps its timer, and waiting
    // for idle goes on waiting for it.
    if (requestedUri_) return;
    stopLoadTimer();
    endCountedLoad();
    // The page may have moved within its document while it loaded (history.pushState in onload).
    followAddressWithinDocument();
}

void WebKitEngine::followAddressWithinDocument() {
    const char* uri = webkit_web_view_get_uri(view_);
    if (failed_ || !hasDocument_ || !uri || blockedAddress(uri) || webkit_web_view_is_loading(view_)) return;
    documentUrl_ = uri;
    mainDocumentUrl_ = uri;
}

void WebKitEngine::onLoadFailed(const std::string& uri, int code, const std::string& message) {
    if (blankLoading_) {
        blankLoading_ = false;
        return;
    }
    // Cancelled because we started a newer load in its place: no failure of the page's.
    const bool superseded = replacing_ && code == net::kCancelled;
    if (superseded) replacing_ = false;
    queue([this, uri, code, message, superseded] {
        failed_ = true;
        const bool timedOut = timedOut_;
        client_.loadFailed({timedOut ? net::kTimedOut : code, message, shownAddress(uri.c_str()), superseded && !timedOut});
    });
}

void WebKitEngine::onAddressChanged() {
    if (blankLoading_) return;
    queue([this] { settleSameDocumentStep(); });
}

void WebKitEngine::settleSameDocumentStep() {
    // WebKit loads nothing and loads nothing more: the address changed within the document
    // (history.pushState, a #fragment, a step back over either). Such a step is done at once:
    // a load we asked for that WebKit never started ends here, and can no longer time out.
    if (loading_ || blankLoading_ || webkit_web_view_is_loading(view_) || !hasDocument_) return;
    followAddressWithinDocument();
    if (!countedLoad_) return;
    requestedUri_.reset();
    stopLoadTimer();
    endCountedLoad();
}

void WebKitEngine::onBlockedLink(const std::string& uri) {
    queue([this, uri] {
        const auto url = net::Url::parse(uri);
        if (!url || !client_.decidePolicy(net::UrlRequest{*url}, NavigationType::LinkClicked, true)) return;
        mainDocumentUrl_ = uri;
        loadBlankAnswer(uri, true);
    });
}

void WebKitEngine::onScriptDialog(WebKitScriptDialog* dialog) {
    // Counted at once: a script we wait for is not awaited while its page waits for a dialog.
    ++openDialogs_;
    auto closed = [this, life = std::weak_ptr<int>(life_)] {
        if (!life.expired()) --openDialogs_;
    };
    // The dialog is held until the task runs; dropped unshown, it is closed.
    auto held = std::shared_ptr<WebKitScriptDialog>(webkit_script_dialog_ref(dialog), webkit_script_dialog_unref);
    queue([held, closed] { presentScriptDialog(held.get(), closed); });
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
        // A load ended for its time-out fails as timed out, whatever ended its process.
        client_.loadFailed(timedOut_ ? LoadError{net::kTimedOut, "timed out", mainDocumentUrl_.value_or("")}
                                     : LoadError{net::kNetworkConnectionLost, "web process ended", mainDocumentUrl_.value_or("")});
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
    if (started) {
        // WebKit reports the stopped load as failed, unless the page's web process is too busy
        // (a script that loops) to stop it: then the process is ended and the load fails here.
        loadTimer_ = g_timeout_add(kStopGraceMs, +[](gpointer data) -> gboolean {
            static_cast<WebKitEngine*>(data)->stopNotAnswered();
            return G_SOURCE_REMOVE;
        }, this);
        return;
    }
    // A load asked for that never started: nothing else will report it.
    requestedUri_.reset();
    queue([this, address] {
        endCountedLoad();
        client_.loadFailed({net::kTimedOut, "timed out", address});
    });
}

void WebKitEngine::stopNotAnswered() {
    loadTimer_ = 0;
    log("the page's web process did not stop its load; ending it");
    webkit_web_view_terminate_web_process(view_);
}

void WebKitEngine::stopLoadTimer() {
    if (loadTimer_ != 0) g_source_remove(loadTimer_);
    loadTimer_ = 0;
}

void WebKitEngine::countLoad() {
    if (countedLoad_ || WebKitRuntime::shared().ending()) return;
    RunLoop::main().beginBackgroundWork();
    countedLoad_ = true;
}

void WebKitEngine::stopCountingLoads() {
    stopLoadTimer();
    endCountedLoad();
}

void WebKitEngine::endCountedLoad() {
    if (!countedLoad_) return;
    countedLoad_ = false;
    RunLoop::main().endBackgroundWork();
}

void WebKitEngine::beginRequestedLoad(std::string uri) {
    // A load under way, or asked for and not started yet, is cancelled by this one.
    if (countedLoad_ || loading_ || webkit_web_view_is_loading(view_)) replacing_ = true;
    // Waiting for idle waits from the request on, not only once WebKit starts the load.
    requestedUri_ = std::move(uri);
    countLoad();
    if (!loading_) startLoadTimer();
}

void WebKitEngine::loadRequest(const net::UrlRequest& request) {
    ownDocument_.reset();
    loadAddress(request.url.absoluteString());
}

void WebKitEngine::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    ownDocument_ = baseUrl;
    beginRequestedLoad(baseUrl);
    webkit_web_view_load_html(view_, html.c_str(), baseUrl.c_str());
}

void WebKitEngine::reload() {
    const char* uri = webkit_web_view_get_uri(view_);
    if (const auto address = blockedAddress(uri ? uri : "")) blankAnswerFor_ = BlankAnswerLoad{*address, false};
    beginRequestedLoad(uri ? uri : "");
    webkit_web_view_reload(view_);
}

void WebKitEngine::stopLoading() { webkit_web_view_stop_loading(view_); }

bool WebKitEngine::canGoBack() const { return webkit_web_view_can_go_back(view_); }

void WebKitEngine::goBack() {
    auto* item = webkit_back_forward_list_get_back_item(webkit_web_view_get_back_forward_list(view_));
    if (!item) return;
    const std::string uri = webkit_back_forward_list_item_get_uri(item);
    if (const auto address = blockedAddress(uri)) blankAnswerFor_ = BlankAnswerLoad{*address, false};
    beginRequestedLoad(uri);
    webkit_web_view_go_back(view_);
}

std::size_t WebKitEngine::historyLength() const {
    auto* list = webkit_web_view_get_back_forward_list(view_);
    GList* back = webkit_back_forward_list_get_back_list(list);
    GList* forward = webkit_back_forward_list_get_forward_list(list);
    // WebKit keeps no entry for a document shown after a failed load (the offline page);
    // a document shown is an entry of the history all the same.
    const bool current = webkit_back_forward_list_get_current_item(list) || documentUrl_;
    const std::size_t length = g_list_length(back) + g_list_length(forward) + (current ? 1 : 0);
    g_list_free(back);
    g_list_free(forward);
    return length;
}

bool WebKitEngine::navigate(const net::Url& url, NavigationType type) {
    if (type != NavigationType::Other) return false;
    // WebKit would run a script address in the page without asking: refused as out of the web.
    if (url.hasScheme("javascript")) {
        log("refused a page navigation to a non-web address: " + url.scheme() + ":");
        return true;
    }
    loadAddress(url.absoluteString());
    return true;
}

bool WebKitEngine::waitUntil(const std::function<bool()>& done, double seconds) {
    // The main context runs WebKit's replies; our own tasks wait for the next pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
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
    return waitUntil([this] { return hasDocument_; }, WebKitRuntime::shared().timeouts().script);
}

std::string WebKitEngine::evaluateScript(const std::string& script) {
    const double limit = WebKitRuntime::shared().timeouts().script;
    // The agent is in WebKit's settings: no empty document has to load to read it.
    if (script == "navigator.userAgent" && !hasDocument_ && !blankLoading_)
        return webkit_settings_get_user_agent(webkit_web_view_get_settings(view_));
    if (openDialogs_ > 0) {
        log("a page script was not run: the page waits for its dialog");
        return {};
    }
    if (!ensureDocument()) {
        log("no document to run a script in");
        return {};
    }
    auto pending = std::make_shared<PendingScript>();
    GCancellable* cancellable = g_cancellable_new();
    webkit_web_view_evaluate_javascript(view_, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        cancellable, scriptEvaluated, new std::shared_ptr<PendingScript>(pending));
    const bool answered = waitUntil([&] { return pending->done || openDialogs_ > 0; }, limit);
    if (answered && !pending->done) {
        // The script waits for a dialog the user answers later: its result is not awaited.
        g_cancellable_cancel(cancellable);
        log("a page script opened a dialog; its result is not awaited");
    } else if (!answered) {
        // A script that never returns holds its web process: end it; the page then fails
        // like a crashed one and shows the offline page.
        g_cancellable_cancel(cancellable);
        log("a page script did not answer within " + secondsText(limit) + " s; ending its web process");
        webkit_web_view_terminate_web_process(view_);
    }
    g_object_unref(cancellable);
    return pending->done ? pending->result : std::string();
}

}  // namespace platform::web::webkit
