#pragma once
// The engine the scenario tests and the console use by default. It fetches
// documents through our URL loading (user agent, shared URL cache, real HTTP),
// renders nothing and runs no scripts: it records each evaluated script and
// answers what the driver told it. Its driver face plays the page.
// Like a browser, it never lets a page load a local file: a navigation or a
// frame to a "file" address, a reload or a step back to one included, fails
// unread. Only a document its owner hands over from memory (the container's
// offline page) may carry a "file" base address.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/WebEngine.h"

namespace platform::web {

class LoadTicket;

class DeterministicEngine final : public WebEngine {
public:
    // What "navigator.userAgent" answers in this engine.
    static const std::string& baseUserAgent();

    explicit DeterministicEngine(WebEngineClient& client);
    ~DeterministicEngine() override;

    void loadRequest(const net::UrlRequest& request) override { startNavigation(request, NavigationType::Other, true); }
    void loadHTMLString(const std::string& html, const std::string& baseUrl) override;
    void reload() override;
    void stopLoading() override;
    bool canGoBack() const override { return historyIndex_ > 0; }
    void goBack() override;
    bool loading() const override { return inFlight_ || superseding_ || pendingDocument_ != 0; }
    std::string evaluateScript(const std::string& script) override;

    std::optional<std::string> mainDocumentUrl() const override { return currentUrl_; }
    std::optional<std::string> documentUrl() const override { return documentUrl_; }
    std::string documentBody() const override { return documentBody_; }
    std::size_t historyLength() const override { return history_.size(); }

    bool navigate(const net::Url& url, NavigationType type) override;
    bool loadFrame(const net::Url& url) override;
    bool failLoad(int code) override;
    bool finishFrame() override;
    bool answerScript(const std::string& script, std::string value) override;

private:
    void startNavigation(net::UrlRequest request, NavigationType type, bool mainFrame);
    void startMainLoad(net::UrlRequest request, NavigationType type);
    void supersedeInFlight();
    void commitDocument(const std::string& url, std::string body, NavigationType type);

    WebEngineClient& client_;
    // Loads and posted tasks hold this weakly: they do nothing once the engine is gone.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    std::shared_ptr<LoadTicket> inFlight_;
    bool superseding_ = false;
    // The serial of the document from memory waiting to commit; 0 for none.
    std::uint64_t pendingDocument_ = 0;
    std::uint64_t documentSerial_ = 0;
    std::optional<std::string> currentUrl_;
    std::optional<std::string> documentUrl_;
    std::string documentBody_;
    std::vector<std::string> history_;
    std::ptrdiff_t historyIndex_ = -1;
    std::map<std::string, std::string> answers_;
};

}  // namespace platform::web
