#pragma once
// The engine behind a web view: it owns navigation, history, frames and script
// evaluation, and reports to its web view through a client. The web view is a
// thin face that forwards to the engine and asks its delegate. Two engines
// exist: the deterministic one (fetches over real HTTP, runs no scripts,
// driven by tests and the console) and, where it is built, a real browser engine.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/device/Geometry.h"
#include "platform/net/UrlRequest.h"

namespace platform::web {

enum class NavigationType { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3, FormResubmitted = 4, Other = 5 };

struct LoadError {
    int code = 0;
    std::string description;
    std::string url;  // the address whose load failed, as requested; "" when unknown
    // The load was cancelled because the client itself started a newer one in its place.
    bool superseded = false;
};

// What an engine asks and tells its web view; main thread only.
class WebEngineClient {
public:
    virtual ~WebEngineClient() = default;
    // Keeps the web view, and so its engine, alive while the engine reports:
    // a report may make the page let go of its view.
    virtual std::shared_ptr<const void> retain() = 0;
    // Asked before every navigation, main frame or frame; false loads nothing.
    virtual bool decidePolicy(const net::UrlRequest& request, NavigationType type, bool mainFrame) = 0;
    virtual void loadStarted() = 0;
    virtual void loadFinished() = 0;
    virtual void loadFailed(const LoadError& error) = 0;
};

class WebEngine {
public:
    virtual ~WebEngine() = default;

    // The client outlives the engine (the web view owns it).
    virtual void loadRequest(const net::UrlRequest& request) = 0;
    // A document from memory; its address is baseUrl.
    virtual void loadHTMLString(const std::string& html, const std::string& baseUrl) = 0;
    virtual void reload() = 0;
    virtual void stopLoading() = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    virtual bool loading() const = 0;
    // Synchronous: the script's result as text; "" when it throws or gives nothing.
    virtual std::string evaluateScript(const std::string& script) = 0;

    // The main document address of the current request (set when a main load is accepted).
    virtual std::optional<std::string> mainDocumentUrl() const = 0;
    // The address of the document now shown (after redirects), if any loaded.
    virtual std::optional<std::string> documentUrl() const = 0;
    virtual std::string documentBody() const = 0;
    virtual std::size_t historyLength() const = 0;
    // Whether the page is on screen, in `frame`; a page off screen may run as hidden.
    virtual void setShown(bool /*shown*/, Rect /*frame*/) {}

    // Driver face: plays the page. An engine that runs real pages lets its
    // pages do this themselves and may refuse (false) what it cannot play.
    virtual bool navigate(const net::Url& url, NavigationType type) = 0;
    virtual bool loadFrame(const net::Url& url) = 0;
    virtual bool failLoad(int code) = 0;
    virtual bool finishFrame() = 0;
    virtual bool answerScript(const std::string& script, std::string value) = 0;
};

// Makes the engine of one web view; the client is that web view.
using WebEngineFactory = std::function<std::unique_ptr<WebEngine>(WebEngineClient& client)>;

// The process-wide choice of engine for new web views; none: the deterministic engine.
void setWebEngineFactory(WebEngineFactory factory);
std::unique_ptr<WebEngine> makeWebEngine(WebEngineClient& client);

// The program is about to end: the engine's page loads are no longer work to wait for
// (a page whose script loops would hold the end to its bound). Set with the factory;
// none: the deterministic engine's loads are transfers, cancelled with them.
void setPageLoadCanceller(std::function<void()> canceller);
void cancelPageLoads();

}  // namespace platform::web
