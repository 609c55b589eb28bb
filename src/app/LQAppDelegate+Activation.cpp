// Activation, background and foreground: the update check, the domain-list
// refresh, the network watcher and the icon badge.
#include "app/BackgroundFetch.h"
#include "app/LQAppDelegate.h"
#include "platform/runloop/GlobalQueue.h"
#include "platform/runloop/RunLoop.h"
#include "services/TVKReachabilityWatcher.h"
#include "services/UpdateInfo.h"
#include "web/DomainList.h"

namespace ui = platform::ui;

void LQAppDelegate::didBecomeActive(ui::Application&) {
    const double timeout = settings_.fetchTimeoutSeconds;

    // The update check holds the delegate weakly; its bytes are dropped when the delegate is gone.
    platform::dispatchGlobal([weak = weak_from_this(), address = settings_.updateDescriptionAddress(), timeout] {
        auto document = app::fetchDocument(address, app::kMaxUpdateDescriptionBytes, timeout);
        if (!document) return;
        // Handed over without waiting, so a worker never blocks on a main thread
        // that may itself be waiting for the queue to drain.
        platform::performOnMain(
            [weak, data = std::optional(std::move(document->bytes))] {
                if (const auto delegate = weak.lock()) delegate->fetchedUpdateInfo(data);
            },
            false);
    });

    // Only a text that arrives replaces the list, as a whole; the last arrival stays in force.
    platform::dispatchGlobal([address = settings_.domainListAddress(), timeout] {
        if (const auto text = app::domainListText(app::fetchDocument(address, app::kMaxDomainListBytes, timeout)))
            web::replaceDomainList(*text);
    });

    TVKReachabilityWatcher::sharedWatcher()->startListening();
}

void LQAppDelegate::fetchedUpdateInfo(const std::optional<std::string>& data) {
    if (data && isNewerVersionAvailable(data)) showUpdateAlert(data);
}

void LQAppDelegate::didEnterBackground(ui::Application&) { TVKReachabilityWatcher::sharedWatcher()->stopListening(); }

void LQAppDelegate::willEnterForeground(ui::Application& application) { application.setBadgeNumber(0); }
