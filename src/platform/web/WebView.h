#pragma once
// The web view a page container owns. It loads documents through an engine
// (ours fetches over real HTTP and renders nothing), asks its delegate before
// every navigation, reports loads, keeps a history, and records every script
// evaluated in it. Its driver face plays the page: navigations, followed links,
// frames, failures and script answers.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/UrlRequest.h"
#include "platform/ui/View.h"
#include "platform/web/WebEngine.h"

namespace platform::web {

enum class NavigationType { LinkClicked = 0, FormSubmitted = 1, BackForward = 2, Reload = 3, FormResubmitted = 4, Other = 5 };

struct LoadError {
    int code = 0;
    std::string description;
};

class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool shouldStartLoad(WebView&, const net::UrlRequest&, NavigationType, bool /*mainFrame*/) { return true; }
    virtual void didStartLoad(WebView&) {}
    virtual void didFinishLoad(WebView&) {}
    virtual void didFailLoad(WebView&, const LoadError&) {}
};

class WebView : public ui::View {
public:
    static std::shared_ptr<WebView> create(Rect frame, std::shared_ptr<WebEngine> engine = nullptr);
    ~WebView() override;

    std::string kind() const override { return "web"; }

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    void loadRequest(const net::UrlRequest& request) { startNavigation(request, NavigationType::Other, true); }
    void loadHTMLString(const std::string& html, const std::string& baseUrl);
    void reload();
    void stopLoading();
    bool canGoBack() const { return historyIndex_ > 0; }
    void goBack();
    bool loading() const { return inFlight_ || superseding_ || pendingDocument_ != 0; }

    std::string stringByEvaluatingJavaScript(const std::string& script);

    // The main document address of the current request (set when a main load is accepted).
    std::optional<std::string> mainDocumentUrl() const { return currentUrl_; }
    // The address of the document now shown (after redirects), if any loaded.
    std::optional<std::string> documentUrl() const { return documentUrl_; }
    const std::string& documentBody() const { return documentBody_; }
    std::size_t historyLength() const { return history_.size(); }
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
    std::shared_ptr<ui::View> scrollView() const { return scrollView_; }

    // Driver face.
    bool navigate(const std::string& address, NavigationType type);
    bool loadFrame(const std::string& address);
    void failLoad(int code);
    void finishFrame();
    void answerScript(const std::string& script, std::string value) { answers_[script] = std::move(value); }

private:
    explicit WebView(Rect frame, std::shared_ptr<WebEngine> engine);
    void startNavigation(net::UrlRequest request, NavigationType type, bool mainFrame);
    void startMainLoad(net::UrlRequest request, NavigationType type);
    void supersedeInFlight();
    void commitDocument(const std::string& url, std::string body, NavigationType type);
    net::UrlRequest withUserAgent(net::UrlRequest request) const;

    std::shared_ptr<WebEngine> engine_;
    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<ui::View> scrollView_;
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
    std::vector<std::string> scripts_;
    std::map<std::string, std::string> answers_;
};

}  // namespace platform::web
