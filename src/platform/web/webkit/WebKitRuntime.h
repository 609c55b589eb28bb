#pragma once
// The browser engine's process-wide side: GTK and one web context with an
// ephemeral network session, the web process extension that puts our user
// agent on every request and re-points requests to blocked hosts, the scheme
// that answers those with one blank byte, and the pump that serves WebKit's
// GLib main context inside our main run loop.
#include <set>
#include <string>

struct _WebKitWebContext;
struct _WebKitNetworkSession;

namespace platform::web::webkit {

class WebKitEngine;

struct EngineTimeouts {
    double script = 5.0;  // seconds a synchronous script may take
    double load = 30.0;   // seconds a page load may take
};

// The scheme blocked requests are re-pointed to; the original address follows it.
inline constexpr const char* kBlockedScheme = "pandori-blocked";

// Starts the engine once per process (main thread) and makes new web views use
// it; serves its main context in the current main run loop. False, with the
// reason in `error`, when it cannot start (no display).
bool installWebKitEngine(std::string& error, EngineTimeouts timeouts = {});

class WebKitRuntime {
public:
    static WebKitRuntime& shared();  // after a successful install
    _WebKitWebContext* context() const { return context_; }
    _WebKitNetworkSession* session() const { return session_; }
    const EngineTimeouts& timeouts() const { return timeouts_; }
    // Sends the current request rules to every web process unless they already have them.
    void pushRules();

    // The engines alive, so the end of the program can stop counting their loads.
    void add(WebKitEngine* engine) { engines_.insert(engine); }
    void remove(WebKitEngine* engine) { engines_.erase(engine); }
    // From the end of the program on, no page load is work to wait for.
    bool ending() const { return ending_; }

private:
    friend bool installWebKitEngine(std::string&, EngineTimeouts);
    WebKitRuntime() = default;
    bool start(std::string& error);
    void endLoads();

    _WebKitWebContext* context_ = nullptr;
    _WebKitNetworkSession* session_ = nullptr;
    EngineTimeouts timeouts_;
    std::string sentRules_;  // the last rules sent, serialised
    std::set<WebKitEngine*> engines_;
    bool ending_ = false;
};

}  // namespace platform::web::webkit
