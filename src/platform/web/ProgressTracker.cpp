/*
 * Wraps the page's web view delegate and forwards each callback to the page first. It then moves
 * progress: 0 when a main-frame load is accepted, 0.1 when a load starts, and 1 once the view
 * stops loading after a finish or a failure.
 */
#include "platform/web/ProgressTracker.h"

namespace platform::web {

bool ProgressTracker::shouldStartLoad(WebView& view, const net::UrlRequest& request, NavigationType type, bool mainFrame) {
    auto page = page_.lock();
    // Without a page, every load is accepted.
    const bool start = page ? page->shouldStartLoad(view, request, type, mainFrame) : true;
    if (start && mainFrame) {
        mainPending_ = true;
        report(0.0f);
    }
    return start;
}

void ProgressTracker::didStartLoad(WebView& view) {
    if (auto page = page_.lock()) page->didStartLoad(view);
    if (mainPending_) advanceTo(0.1f);
}

void ProgressTracker::didFinishLoad(WebView& view) {
    if (auto page = page_.lock()) page->didFinishLoad(view);
    // Waits until loading() is false, so a frame finishing or a superseded load failing during the
    // main load leaves progress where it is.
    if (mainPending_ && !view.loading()) {
        mainPending_ = false;
        advanceTo(1.0f);
    }
}

void ProgressTracker::didFailLoad(WebView& view, const LoadError& error) {
    if (auto page = page_.lock()) page->didFailLoad(view, error);
    if (mainPending_ && !view.loading()) {
        mainPending_ = false;
        advanceTo(1.0f);
    }
}

void ProgressTracker::advanceTo(float value) {
    if (value > progress_) report(value);
}

void ProgressTracker::report(float value) {
    progress_ = value;
    if (report_) report_(value);
}

}  // namespace platform::web
