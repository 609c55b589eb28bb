#pragma once
// A web view's engine on WebKitGTK: pages run their own scripts. Every
// navigation, main frame or frame, is put to the web view's gate before it
// loads; WebKit's reports reach the web view as tasks of the main run loop, in
// the order WebKit gave them, never from inside a synchronous script wait.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/web/WebEngine.h"

struct _GtkWidget;
struct _WebKitWebView;
struct _WebKitPolicyDecision;
struct _WebKitNavigationAction;
struct _WebKitScriptDialog;

namespace platform::web::webkit {

class PendingDecision;

class WebKitEngine final : public WebEngine {
public:
    explicit WebKitEngine(WebEngineClient& client);
    ~WebKitEngine() override;

    void loadRequest(const net::UrlRequest& request) override;
    void loadHTMLString(const std::string& html, const std::string& baseUrl) override;
    void reload() override;
    void stopLoading() override;
    bool canGoBack() const override;
    void goBack() override;
    bool loading() const override { return loading_; }
    std::string evaluateScript(const std::string& script) override;

    std::optional<std::string> mainDocumentUrl() const override { return mainDocumentUrl_; }
    std::optional<std::string> documentUrl() const override { return documentUrl_; }
    // Only the filter's answer is known here: its one blank byte.
    std::string documentBody() const override { return blankAnswerShown_ ? " " : ""; }
    std::size_t historyLength() const override;
    // Shown, the page's window is mapped: the page is visible, its animation frames
    // and timers run at full rate. Off screen, WebKit runs it as hidden.
    void setShown(bool shown, Rect frame) override;

    // The page plays itself: the driver may only load an address as the page would.
    bool navigate(const net::Url& url, NavigationType type) override;
    bool loadFrame(const net::Url&) override { return false; }
    bool failLoad(int) override { return false; }
    bool finishFrame() override { return false; }
    bool answerScript(const std::string&, std::string) override { return false; }

    // The program ends: loads are no longer work to wait for.
    void stopCountingLoads();

    // Signal handlers (WebKit's C callbacks); they only queue work.
    void onDecidePolicy(_WebKitPolicyDecision* decision, bool newWindow);
    void onLoadEvent(int event);
    void onLoadFailed(const std::string& uri, int code, const std::string& message);
    void onProcessTerminated(int reason);
    void onScriptDialog(_WebKitScriptDialog* dialog);
    void onAddressChanged();
    void onBlockedLink(const std::string& uri);
    // The page's answer whether a frame element names an address.
    struct FrameQuery;
    void onFrameQueryAnswered(std::function<void(bool)> answer, bool frame);

private:
    // Runs `work` as a main run loop task while this engine still exists.
    template <typename Work>
    void queue(Work work);
    enum class Verdict { Load, Refuse, BlankAnswer };
    struct Navigation {
        std::string uri;
        bool newWindow = false;
        bool mainFrame = true;
        bool requested = false;  // a load we were asked for
    };
    // Asks the page whether a frame element names `uri`; `answer` runs as a main run loop task.
    void askWhetherFrame(const std::string& uri, std::function<void(bool)> answer);
    void decideNavigation(PendingDecision& pending, bool newWindow, bool mainFrame);
    Verdict judge(_WebKitNavigationAction* action, const Navigation& navigation);
    // The gate and the engine's own rules: load, refuse, or show the filter's answer
    // (a main-frame address on a blocked host; a frame's request is re-pointed by the extension).
    Verdict letThrough(_WebKitNavigationAction* action, const Navigation& navigation);
    // Loads an address we were asked for; a blocked host gets the filter's answer without being contacted.
    void loadAddress(const std::string& uri);
    // Shows the filter's answer under `address`; `judged`: the gate already let it through.
    void loadBlankAnswer(const std::string& address, bool judged);
    // Counts a load we were asked for as background work until it ends or is refused.
    void beginRequestedLoad(std::string uri);
    void loadTimedOut();
    void stopNotAnswered();
    void settleSameDocumentStep();
    // The document's address follows steps within it (history.pushState, a #fragment).
    void followAddressWithinDocument();
    void loadStartedTask();
    void loadEndedTask();
    void startLoadTimer();
    void stopLoadTimer();
    void countLoad();
    void endCountedLoad();
    // Scripts need a document: an empty one is loaded first when none is there.
    bool ensureDocument();
    bool waitUntil(const std::function<bool()>& done, double seconds);

    WebEngineClient& client_;
    _WebKitWebView* view_ = nullptr;
    _GtkWidget* window_ = nullptr;  // the page's own window, mapped while the page is shown
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    bool loading_ = false;
    bool countedLoad_ = false;   // the run loop counts this load as background work
    bool failed_ = false;        // the current load reported a failure
    bool timedOut_ = false;      // the current load was stopped by the load timer
    bool blankLoading_ = false;  // the internal empty document is loading
    bool replacing_ = false;     // we started a load in place of one under way; its cancellation is no failure
    bool hasDocument_ = false;
    int openDialogs_ = 0;  // the page's script dialogs now waiting for an answer
    unsigned loadTimer_ = 0;
    // The address of our own document from memory until its navigation is let through (its base).
    std::optional<std::string> ownDocument_;
    // The main frame address of the load we were asked for, until its navigation is decided.
    std::optional<std::string> requestedUri_;
    std::optional<std::string> mainDocumentUrl_;
    // The address of a main-frame navigation the page started, until its load starts.
    std::optional<std::string> pendingMainUrl_;
    std::optional<std::string> documentUrl_;
    bool blankAnswerShown_ = false;  // the document is the filter's answer for a blocked host
    struct BlankAnswerLoad {
        std::string address;
        bool judged = false;
    };
    // The filter's answer we started loading, until its navigation is decided.
    std::optional<BlankAnswerLoad> blankAnswerFor_;
};

}  // namespace platform::web::webkit
