/*
 * Animates a progress bar's opacity by storing a Fade whose value is computed on demand from the
 * main run loop's clock. It also hides a progress panel after a delay without keeping the panel
 * alive.
 */
#include "platform/ui/Widgets.h"

#include "platform/runloop/RunLoop.h"

namespace platform::ui {

double Fade::valueAt(double now) const {
    // A zero or negative duration is a jump: the value is `from` before start and `to` from start
    // on.
    if (duration <= 0) return now < start ? from : to;
    // A fade that has just begun still shows where it started.
    if (now <= start) return from;
    if (now >= start + duration) return to;
    return from + (to - from) * (now - start) / duration;
}

double ProgressBar::alpha() const { return fade_.valueAt(RunLoop::main().now()); }

void ProgressBar::fadeTo(double target, double duration, double delay, std::function<void()> done) {
    const double now = RunLoop::main().now();
    // Starts from the current alpha, so a new fade begun during another one carries on without a
    // jump.
    fade_ = Fade{alpha(), target, now + (delay > 0 ? delay : 0), duration};
    RunLoop::main().schedule((delay > 0 ? delay : 0) + duration, [done = std::move(done)] {
        if (done) done();
    });
}

void ProgressPanel::hideAfterDelay(double seconds) {
    auto self = std::static_pointer_cast<ProgressPanel>(shared_from_this());
    // Holds the panel weakly, so a panel released before the timer fires is not hidden or kept
    // alive.
    RunLoop::main().schedule(seconds, [weak = std::weak_ptr<ProgressPanel>(self)] {
        if (auto panel = weak.lock()) panel->hide();
    });
}

}  // namespace platform::ui
