#include "console/ProgramOptions.h"

#include <cstdlib>
#include <functional>
#include <map>

namespace console {

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "pandori";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/pandori";
}

ParsedOptions parseOptions(const std::vector<std::string>& args, const std::filesystem::path& resourcesDir) {
    ProgramOptions options;
    app::LaunchConfig& launch = options.launch;
    launch.resourcesDir = resourcesDir;
    launch.settingsFile = resourcesDir / "settings.json";
    launch.dataDir = defaultDataDir();
    launch.modelName = "iPhone";

    using Setter = std::function<void(const std::string&)>;
    const std::map<std::string, Setter> withValue{
        {"--settings", [&](const std::string& v) { launch.settingsFile = v; }},
        {"--site", [&](const std::string& v) { launch.site = v; }},
        {"--data", [&](const std::string& v) { launch.dataDir = v; }},
        {"--model", [&](const std::string& v) { launch.modelName = v; }},
        {"--script", [&](const std::string& v) { options.scriptFile = std::filesystem::path(v); }},
        {"--engine", [&](const std::string& v) { options.engine = v; }},
    };
    const std::map<std::string, bool*> flags{
        {"--manual-clock", &launch.manualClock}, {"--echo-log", &options.echoLog}, {"--help", &options.help},
        {"-h", &options.help}};

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (auto flag = flags.find(arg); flag != flags.end()) {
            *flag->second = true;
            continue;
        }
        std::string name = arg, value;
        bool inlineValue = false;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        const auto setter = withValue.find(name);
        if (setter == withValue.end()) return {std::nullopt, "unknown option '" + arg + "' (see --help)"};
        if (!inlineValue) {
            // "--site --data X": the next option is no value ("--site=--x" passes one that starts with "--").
            if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return {std::nullopt, name + " needs a value"};
            value = args[++i];
        }
        setter->second(value);
    }
    if (options.engine != "deterministic" && options.engine != "webkit")
        return {std::nullopt, "unknown engine '" + options.engine + "' (deterministic or webkit)"};
    return {options, ""};
}

}  // namespace console
