/*
 * Brings the client up in the order a launch needs, and resets process-wide values between runs.
 * resetProcessWideState clears the views first, then the queues, the run loop and the platform
 * services and stores, and last the shell's own globals. launch loads and checks the settings,
 * prepares the private folders and installs the bundle, preferences, device overrides and service
 * settings. It publishes the request rules, and only then creates the delegate and runs its
 * launch. A failure before the delegate exists returns null with a message in error and creates no
 * delegate.
 */
#include "app/ClientProcess.h"

#include "app/Globals.h"
#include "platform/core/EventRecord.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/WallClock.h"
#include "platform/device/DeviceInfo.h"
#include "platform/device/LocationService.h"
#include "platform/device/ReachabilityMonitor.h"
#include "platform/net/TransferThread.h"
#include "platform/net/UrlCache.h"
#include "platform/runloop/GlobalQueue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/social/QQClients.h"
#include "platform/social/PushClient.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/social/StatisticsClient.h"
#include "platform/social/WeChatLibrary.h"
#include "platform/store/AppDirectories.h"
#include "platform/store/Bundle.h"
#include "platform/store/Keychain.h"
#include "platform/store/UserDefaults.h"
#include "platform/store/Uuid.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/web/RequestRules.h"
#include "platform/web/WebEngine.h"
#include "services/QLBShare.h"
#include "services/ServiceSettings.h"
#include "services/SiteAddress.h"
#include "services/SystemVersion.h"
#include "services/TVKReachabilityWatcher.h"
#include "services/TVKUser.h"
#include "web/DomainList.h"
#include "web/FilteredWebCache.h"
#include "web/LocationAnswer.h"

namespace app {

// manualClock picks the run loop's clock: a ManualClock when tests move time themselves, otherwise
// a RealClock.
void resetProcessWideState(bool manualClock) {
    // Views first: they may still hold loads and observers.
    platform::ui::Application::reset();
    platform::GlobalQueue::reset();
    // Loads cancelled at the end of a run are refused no longer.
    platform::net::TransferThread::shared().resume();
    if (manualClock) platform::RunLoop::reset(std::make_shared<platform::ManualClock>());
    else platform::RunLoop::reset(std::make_shared<platform::RealClock>());
    platform::Log::reset();
    platform::EventRecord::reset();
    platform::NotificationCenter::reset();
    platform::ui::Pasteboard::reset();
    platform::device::DeviceInfo::reset();
    platform::device::SimulatedNetwork::reset();
    platform::device::LocationService::reset();
    platform::social::ShareServiceClient::reset();
    platform::social::WeChatLibrary::reset();
    platform::social::StatisticsClient::reset();
    platform::social::QQMessageClient::reset();
    platform::social::QQSessionClient::reset();
    platform::setWallClock(nullptr);
    platform::social::PushClient::reset();
    platform::net::UrlCache::setShared(nullptr);
    // Preferences go back to a default-constructed store with no file, unlike launch, which points
    // it at Preferences.json in the library folder.
    platform::store::UserDefaults::setStandard(std::make_shared<platform::store::UserDefaults>());
    platform::store::Keychain::setShared(nullptr);
    platform::store::setUuidRandomSource(nullptr);
    services::QLBShare::resetShared();
    TVKReachabilityWatcher::resetShared();
    TVKUser::resetShared();
    web::resetDomainList();
    platform::web::setRequestRulesSource(nullptr);
    platform::web::setRequestRulesListener(nullptr);
    platform::web::setWebEngineFactory(nullptr);
    // The shell's globals return to their start values; the system version reads "7.0" until
    // runApp replaces it with the device's.
    gStrToken.clear();
    gbLocationDone = false;
    gStrSysVersion = "7.0";
}

// Settings load first because every later step reads them; a load failure is reported as the
// settings file path, a colon and the reason.
std::unique_ptr<ClientProcess> ClientProcess::launch(const LaunchConfig& config, std::string& error) {
    auto settings = Settings::load(config.settingsFile, error);
    if (!settings) {
        error = config.settingsFile.string() + ": " + error;
        return nullptr;
    }
    // A failed site override returns with error exactly as overrideSite left it, without the file
    // prefix.
    if (config.site && !settings->overrideSite(*config.site, error)) return nullptr;

    std::string folderError;
    // Folder problems arrive in folderError and are reported with the data directory in front of
    // them.
    auto directories = platform::store::AppDirectories::prepare(config.dataDir, &folderError);
    if (!directories) {
        error = config.dataDir.string() + ": " + folderError;
        return nullptr;
    }
    // The folders become current before anything that lives in them is set up, such as the
    // preferences file in the library folder.
    platform::store::AppDirectories::setCurrent(*directories);
    platform::store::Bundle::setMain(platform::store::Bundle(config.resourcesDir, settings->installedVersion));
    platform::store::UserDefaults::setStandard(
        std::make_shared<platform::store::UserDefaults>(directories->library() / "Preferences.json"));
    platform::store::Keychain::setShared(nullptr);
    auto& device = platform::device::DeviceInfo::current();
    // Only the overrides that were given replace device values; absent ones keep what the device
    // layer already holds.
    if (config.modelName) device.modelName = *config.modelName;
    if (config.systemVersion) device.systemVersion = *config.systemVersion;
    if (config.screenScale) device.screenScale = *config.screenScale;
    services::setMobileSiteHost(settings->siteHost);
    services::setServiceSettings({settings->qqAppId, settings->qqLoginRoot(), settings->updateDescriptionAddress(),
                                  settings->feedbackAppKey, settings->fetchTimeoutSeconds});
    publishRequestRules();

    auto process = std::unique_ptr<ClientProcess>(new ClientProcess());
    // The settings are moved into the delegate, so settings must not be read after this line.
    process->delegate_ = std::make_shared<LQAppDelegate>(std::move(*settings));
    auto& application = platform::ui::Application::shared();
    application.setDelegate(process->delegate_);
    // Launch options pass through unchanged to didFinishLaunching.
    process->delegate_->didFinishLaunching(application, config.launchOptions);
    // As on a phone, the platform reports the application active right after the launch.
    application.becomeActive();
    return process;
}

}  // namespace app
