#pragma once
// Small on-screen parts of a page: progress bar, refresh control,
// pull-to-refresh view and progress panel.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/KeepLatest.h"
#include "platform/ui/View.h"

namespace platform::ui {

// A view property animated on the run loop's clock.
struct Fade {
    double from = 1, to = 1, start = 0, duration = 0;
    double valueAt(double now) const;
};

class ProgressBar : public View {
public:
    using View::View;
    std::string kind() const override { return "progress"; }
    float progress() const { return progress_; }
    void setProgress(float p) { progress_ = p; }
    Colour progressColour, trackColour;
    int style = 0;
    double scaleX = 1, scaleY = 1;

    // Opacity now, by the main run loop's clock.
    double alpha() const;
    // Fades to `target` over `duration` after `delay`; calls `done` (on the main
    // run loop) when the fade has run. The callback may hold its owner alive.
    void fadeTo(double target, double duration, double delay, std::function<void()> done = {});

private:
    float progress_ = 0;
    Fade fade_;
};

class RefreshControl : public View {
public:
    using View::View;
    std::string kind() const override { return "refresh"; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    bool refreshing() const { return refreshing_; }
    void endRefreshing() { refreshing_ = false; }
    void setValueChanged(std::function<void()> action) { action_ = std::move(action); }
    // Driver: the user pulls the content down.
    void pull() {
        refreshing_ = true;
        if (action_) action_();
    }

private:
    std::string title_;
    bool refreshing_ = false;
    std::function<void()> action_;
};

class PullToRefreshView : public View {
public:
    using View::View;
    std::string kind() const override { return "pulltorefresh"; }
    void setOnRefresh(std::function<void()> onRefresh) { onRefresh_ = std::move(onRefresh); }
    bool loading() const { return loading_; }
    void loadingFinished() { loading_ = false; }
    void pull() {
        loading_ = true;
        if (onRefresh_) onRefresh_();
    }

private:
    std::function<void()> onRefresh_;
    bool loading_ = false;
};

// Progress panel ("HUD"): the label may be set from any thread.
class ProgressPanel : public View {
public:
    enum class Mode { Indeterminate, Ring, Text };
    using View::View;
    std::string kind() const override { return "panel"; }
    Mode mode = Mode::Indeterminate;
    std::string labelText() const {
        std::lock_guard lock(mutex_);
        return label_;
    }
    void setLabelText(std::string text) {
        std::lock_guard lock(mutex_);
        keepLatest(history_, text, kHistoryLength);
        label_ = std::move(text);
    }
    // Driver: the labels set so far, oldest first (the last kHistoryLength).
    std::vector<std::string> labelHistory() const {
        std::lock_guard lock(mutex_);
        return {history_.begin(), history_.end()};
    }
    static constexpr std::size_t kHistoryLength = 64;
    bool shown() const { return shown_; }
    void show() { shown_ = true; }
    void hide() { shown_ = false; }
    void hideAfterDelay(double seconds);

private:
    mutable std::mutex mutex_;
    std::string label_;
    std::deque<std::string> history_;
    bool shown_ = false;
};

}  // namespace platform::ui
