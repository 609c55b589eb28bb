#pragma once
// Stands between a web view and its page: it is the web view's delegate, passes
// every report on to the page first, and reports load progress from 0 to 1.
// Progress never falls except to exactly 0 when an accepted main-document
// navigation begins, and is exactly 1 when that load is complete.
#include <functional>
#include <memory>

#include "platform/web/WebView.h"

namespace platform::web {

class ProgressTracker : public WebViewDelegate {
public:
    using ProgressReport = std::function<void(float)>;

    ProgressTracker(std::weak_ptr<WebViewDelegate> page, ProgressReport report)
        : page_(std::move(page)), report_(std::move(report)) {}

    bool shouldStartLoad(WebView&, const net::UrlRequest&, NavigationType, bool mainFrame) override;
    void didStartLoad(WebView&) override;
    void didFinishLoad(WebView&) override;
    void didFailLoad(WebView&, const LoadError&) override;

    float progress() const { return progress_; }
    // Driver: the tracker reports a value as it is.
    void report(float value);

private:
    void advanceTo(float value);
    std::weak_ptr<WebViewDelegate> page_;
    ProgressReport report_;
    float progress_ = 0;
    bool mainPending_ = false;
};

}  // namespace platform::web
