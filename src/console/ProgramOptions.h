#pragma once
// The program's command line: where the settings, site and data live, the
// device model, the script to read, the clock, and log echo.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace console {

struct ProgramOptions {
    std::filesystem::path settingsFile;
    std::filesystem::path resourcesDir;
    std::filesystem::path dataDir;
    std::optional<std::string> site;
    std::string modelName = "iPhone";
    std::optional<std::filesystem::path> scriptFile;
    bool manualClock = false;
    bool echoLog = false;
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
