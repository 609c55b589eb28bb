// The application object's life cycle, returning URLs, opened addresses and
// remote-notification registration.
#include "platform/ui/Application.h"

#include "platform/core/KeepLatest.h"
#include "platform/runloop/RunLoop.h"

namespace platform::ui {

bool Application::becomeActive() {
    if (state_ != ApplicationState::Inactive) return false;
    state_ = ApplicationState::Active;
    // The state changes before the delegate is told, so the delegate already sees Active from
    // state().
    if (auto d = delegate_) d->didBecomeActive(*this);
    return true;
}

bool Application::resignActive() {
    if (state_ != ApplicationState::Active) return false;
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->willResignActive(*this);
    return true;
}

bool Application::enterBackground() {
    // From Active, resignActive runs first, so the delegate hears willResignActive before
    // didEnterBackground; from Inactive it hears only didEnterBackground.
    if (state_ == ApplicationState::Background) return false;
    if (state_ == ApplicationState::Active) resignActive();
    state_ = ApplicationState::Background;
    if (auto d = delegate_) d->didEnterBackground(*this);
    return true;
}

bool Application::willEnterForeground() {
    if (state_ != ApplicationState::Background) return false;
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->willEnterForeground(*this);
    return true;
}

// Short-circuits: when the app is not in the background nothing changes and becomeActive is not
// tried.
bool Application::enterForeground() { return willEnterForeground() && becomeActive(); }

bool Application::openReturningUrl(const std::string& url, const std::optional<std::string>& sourceApplication,
                                   bool legacyCallback) {
    // The local shared_ptr keeps the delegate alive for the whole call.
    const auto d = delegate_;
    if (!d) return false;
    return legacyCallback ? d->handleOpenURL(*this, url) : d->openURL(*this, url, sourceApplication);
}

void Application::openURL(std::string address) { keepLatest(openedUrls_, std::move(address), kMaxOpenedUrls); }

void Application::recordRegistration(RemoteRegistrationCall call) {
    // Calls may come from any thread, so the list is guarded; registrationCalls returns a copy
    // under the same lock.
    std::lock_guard lock(registrationMutex_);
    keepLatest(registrationCalls_, std::move(call), kMaxRegistrationCalls);
}

std::vector<RemoteRegistrationCall> Application::registrationCalls() const {
    std::lock_guard lock(registrationMutex_);
    return registrationCalls_;
}

void Application::registerUserNotificationSettings(UserNotificationSettings settings) {
    // The record copies the settings before they are moved into the posted task; its flag notes
    // whether the caller was on the main thread.
    recordRegistration({RemoteRegistrationCall::Kind::UserNotificationSettings, 0, settings, RunLoop::main().isMainThread()});
    // The platform answers on the main loop with the settings it granted.
    RunLoop::main().post([settings = std::move(settings)] {
        // The application and its delegate are looked up when the task runs, not when it was
        // posted.
        auto& application = Application::shared();
        if (auto d = application.delegate()) d->didRegisterUserNotificationSettings(application, settings);
    });
}

void Application::registerForRemoteNotifications() {
    recordRegistration({RemoteRegistrationCall::Kind::RemoteNotifications, 0, std::nullopt, RunLoop::main().isMainThread()});
}

void Application::registerForRemoteNotificationTypes(int types) {
    recordRegistration({RemoteRegistrationCall::Kind::RemoteNotificationTypes, types, std::nullopt, RunLoop::main().isMainThread()});
}

}  // namespace platform::ui
