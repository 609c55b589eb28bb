/*
 * Runs the launch: didFinishLaunching installs the configured domain list and the filtered URL
 * cache, makes a window the size of the screen, runs runApp, and then sets up push with the launch
 * options. runApp sets up statistics, the system version, the user agent and sharing before
 * building the page set.
 */
#include "app/LQAppDelegate.h"

#include "platform/device/DeviceInfo.h"
#include "platform/store/AppDirectories.h"
#include "platform/net/UrlCache.h"
#include "services/SiteAddress.h"
#include "services/SystemVersion.h"
#include "web/DomainList.h"
#include "web/FilteredWebCache.h"

namespace ui = platform::ui;

bool LQAppDelegate::didFinishLaunching(ui::Application&, const ui::LaunchOptions& options) {
    web::replaceDomainList(settings_.domainList);
    setupFilteredCache();
    const auto& device = platform::device::DeviceInfo::current();
    window = std::make_shared<ui::Window>(platform::Rect{0, 0, device.screenWidth, device.screenHeight});
    runApp();
    setupPushWithOptions(options);
    return true;
}

void LQAppDelegate::setupFilteredCache() {
    // Cache limits are 4 MiB in memory and 20 MiB on disk, stored in url.cache in the temporary
    // folder.
    constexpr std::size_t kMemory = 4 * 1024 * 1024;
    constexpr std::size_t kDisk = 20 * 1024 * 1024;
    const auto directory = platform::store::AppDirectories::current().temporary() / "url.cache";
    platform::net::UrlCache::setShared(std::make_shared<FilteredWebCache>(kMemory, kDisk, directory));
}

void LQAppDelegate::runApp() {
    setupStatistics();
    gStrSysVersion = platform::device::DeviceInfo::current().systemVersion;
    ModifyUseragent();
    setupShare();
    // Model names containing "Simulator" get the five tabs; every other model gets the launch
    // page.
    const bool simulator = platform::device::DeviceInfo::current().modelName.find("Simulator") != std::string::npos;
    changeKeyWindowbyPage(simulator);
}

std::string LQAppDelegate::tabStartAddress(int index) {
    static constexpr std::array<const char*, 5> kPaths{"/user/index.html", "/products/index.html", "/home/index.html",
                                                       "/news/index.html", "/share/index.html"};
    // at() throws for indices outside 0 to 4; index 2 gives the site root followed by
    // "/home/index.html".
    return services::mobileSiteRoot() + kPaths.at(static_cast<std::size_t>(index));
}
