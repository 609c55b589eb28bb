#pragma once
// Starts the client on this device layer the way the platform starts an
// application: the process-wide values fresh, the private folders, the bundle,
// the settings, then the application delegate's launch. The program and the
// test device both use it.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/LQAppDelegate.h"

namespace app {

struct LaunchConfig {
    std::filesystem::path settingsFile;
    std::filesystem::path resourcesDir;
    std::filesystem::path dataDir;
    std::optional<std::string> site;       // overrides the site host
    std::optional<std::string> modelName;  // "iPhone Simulator" starts with the tabs
    bool manualClock = false;              // tests move time themselves
    std::optional<std::string> systemVersion;  // the device's system version, e.g. "7.1"
    std::optional<double> screenScale;         // the main screen's scale: 1, 2 or 3
    std::map<std::string, std::string> launchOptions;  // what the platform hands the launch
};

// Puts every process-wide value back to its state at process start.
void resetProcessWideState(bool manualClock);

class ClientProcess {
public:
    // Prepares everything and runs the launch. On failure `error` names the
    // problem and nothing is launched.
    static std::unique_ptr<ClientProcess> launch(const LaunchConfig& config, std::string& error);

    std::shared_ptr<LQAppDelegate> delegate() const { return delegate_; }

private:
    std::shared_ptr<LQAppDelegate> delegate_;
};

}  // namespace app
