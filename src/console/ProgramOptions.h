#pragma once
// The program's command line: where the settings, site and data live, the
// device model, the script to read, the clock, and log echo.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/ClientProcess.h"

namespace console {

struct ProgramOptions {
    app::LaunchConfig launch;  // settings, bundle, data folder, site, model, clock
    std::optional<std::filesystem::path> scriptFile;
    bool echoLog = false;
    std::string engine = "deterministic";  // or "webkit"
    bool help = false;
};

struct ParsedOptions {
    std::optional<ProgramOptions> options;
    std::string error;  // set when options is none
};

// The default data folder: $XDG_DATA_HOME/pandori, else ~/.local/share/pandori.
std::filesystem::path defaultDataDir();

// Reads the arguments after the program name. `resourcesDir` is the bundle
// folder; its "settings.json" is the default settings file.
ParsedOptions parseOptions(const std::vector<std::string>& args, const std::filesystem::path& resourcesDir);

}  // namespace console
