// The update check of the settings screen.
#include <algorithm>

#include "platform/net/UrlLoader.h"
#include "platform/runloop/GlobalQueue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/ProgressPanels.h"
#include "services/ServiceSettings.h"
#include "services/UpdateInfo.h"
#include "web/SettingsViewController.h"

namespace ui = platform::ui;

namespace {

constexpr int kUpdateTries = 3;
// A try waits no longer than a background fetch may, and never above 10 s, so
// the user waits half a minute at most for the three.
constexpr double kMaxTryTimeoutSeconds = 10;

// The update description, fetched again at once when nothing arrives; none after the last try.
// Each try is one request on the wire, also when a kept-alive connection turns out dead.
std::optional<std::string> fetchUpdateInfo(const std::string& address, double timeoutSeconds) {
    const auto url = platform::net::Url::parse(address);
    if (!url) return std::nullopt;
    platform::net::UrlRequest request(*url);
    request.timeoutSeconds = timeoutSeconds;
    request.sendAtMostOnce = true;
    for (int attempt = 0; attempt < kUpdateTries; ++attempt)
        if (auto data = platform::net::UrlLoader::fetchData(request)) return data;
    return std::nullopt;
}

}  // namespace

double SettingsViewController::updateTryTimeoutSeconds(double fetchTimeoutSeconds) {
    return std::min(fetchTimeoutSeconds, kMaxTryTimeoutSeconds);
}

void SettingsViewController::checkUpdate() {
    ui::showPanel(view(), ui::ProgressPanel::Mode::Ring, "正在检查...");
    const auto weak = std::weak_ptr(std::static_pointer_cast<SettingsViewController>(shared_from_this()));
    const auto& settings = services::serviceSettings();
    const double timeout = updateTryTimeoutSeconds(settings.fetchTimeoutSeconds);
    platform::dispatchGlobal([weak, address = settings.updateInfoAddress, timeout] {
        auto data = fetchUpdateInfo(address, timeout);
        platform::RunLoop::main().post([weak, data = std::move(data)] {
            if (const auto screen = weak.lock()) screen->fetchedUpdateInfo(data);
        });
    });
}

void SettingsViewController::fetchedUpdateInfo(const std::optional<std::string>& data) {
    const auto panel = ui::topPanel(*view());
    if (data && isNewerVersionAvailable(data)) {
        showUpdateAlert(data);
        // The alert takes over: the checking panel goes at once.
        ui::hideTopPanel(*view());
        return;
    }
    if (panel) panel->setLabelText("当前应用已是最新版本");
    hideHUDAfterSeconds(1.5);
}
