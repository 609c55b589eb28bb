#pragma once
// The web view a page container owns: a thin face over its engine, which owns
// navigation, history, frames and script evaluation. The view asks its delegate
// before every navigation, passes the engine's load reports on, and records
// every script evaluated in it with its result. Its driver face plays the page
// (navigations, followed links, frames, failures, script answers) where the
// engine lets it.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/UrlRequest.h"
#include "platform/ui/View.h"
#include "platform/web/WebEngine.h"

namespace platform::web {

class WebView;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool shouldStartLoad(WebView&, const net::UrlRequest&, NavigationType, bool /*mainFrame*/) { return true; }
    virtual void didStartLoad(WebView&) {}
    virtual void didFinishLoad(WebView&) {}
    virtual void didFailLoad(WebView&, const LoadError&) {}
};

class WebView : public ui::View, private WebEngineClient {
public:
    // The engine comes from the process-wide choice (the deterministic one by default).
    static std::shared_ptr<WebView> create(Rect frame);
    ~WebView() override;

    std::string kind() const override { return "web"; }

    void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }

    void loadRequest(const net::UrlRequest& request) {
        ++loadRequestCount_;
        engine_->loadRequest(request);
    }
    void loadHTMLString(const std::string& html, const std::string& baseUrl) { engine_->loadHTMLString(html, baseUrl); }
    void reload() {
        ++reloadCount_;
        engine_->reload();
    }
    void stopLoading() { engine_->stopLoading(); }
    bool canGoBack() const { return engine_->canGoBack(); }
    void goBack() { engine_->goBack(); }
    bool loading() const { return engine_->loading(); }

    std::string stringByEvaluatingJavaScript(const std::string& script);

    std::optional<std::string> mainDocumentUrl() const { return engine_->mainDocumentUrl(); }
    std::optional<std::string> documentUrl() const { return engine_->documentUrl(); }
    std::string documentBody() const { return engine_->documentBody(); }
    std::size_t historyLength() const { return engine_->historyLength(); }
    // The scripts evaluated here, in order, and what each returned: the last
    // kKeptScripts of them, so a long session does not grow without bound.
    static constexpr std::size_t kKeptScripts = 256;
    const std::deque<std::string>& evaluatedScripts() const { return scripts_; }
    const std::deque<std::string>& scriptResults() const { return results_; }
    // How often the owner asked for a load (loadRequest) and for a reload (reload).
    std::size_t loadRequestCount() const { return loadRequestCount_; }
    std::size_t reloadCount() const { return reloadCount_; }
    std::shared_ptr<ui::View> scrollView() const { return scrollView_; }

    // Driver face; false when the address forms no URL or the engine cannot play it.
    bool navigate(const std::string& address, NavigationType type);
    bool loadFrame(const std::string& address);
    bool failLoad(int code) { return engine_->failLoad(code); }
    bool finishFrame() { return engine_->finishFrame(); }
    bool answerScript(const std::string& script, std::string value) { return engine_->answerScript(script, std::move(value)); }
    // Called with each script as it is evaluated, before it runs, so a driver can see
    // what else was so at that moment. None to stop.
    void setScriptObserver(std::function<void(const std::string&)> observer) { scriptObserver_ = std::move(observer); }

private:
    explicit WebView(Rect frame);

    void shownOnScreenChanged(bool shown) override { engine_->setShown(shown, frame()); }
    std::shared_ptr<const void> retain() override { return shared_from_this(); }
    bool decidePolicy(const net::UrlRequest& request, NavigationType type, bool mainFrame) override;
    void loadStarted() override;
    void loadFinished() override;
    void loadFailed(const LoadError& error) override;

    std::unique_ptr<WebEngine> engine_;
    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<ui::View> scrollView_;
    std::deque<std::string> scripts_;
    std::deque<std::string> results_;
    std::size_t droppedScripts_ = 0;  // evaluations no longer kept, oldest first
    std::function<void(const std::string&)> scriptObserver_;
    std::size_t loadRequestCount_ = 0;
    std::size_t reloadCount_ = 0;
};

}  // namespace platform::web
