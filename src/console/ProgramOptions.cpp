/*
 * Turns the argument list into a ProgramOptions, starting from defaults (the settings file in the
 * resources folder, the data folder from the environment, model "iPhone", the deterministic
 * engine) and overwriting them in argument order, so a later repeat of an option wins. Two tables
 * drive the loop: flags that only set a bool, and options that take a value through a setter that
 * answers with a refusal reason or an empty string. The first unknown or refused argument ends
 * parsing with an error and no options. The engine name is checked only after every argument has
 * been read.
 */
#include "console/ProgramOptions.h"

#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>

#include "web/PercentCoding.h"

namespace console {

std::filesystem::path defaultDataDir() {
    // An empty XDG_DATA_HOME counts as unset, the same as a missing one.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "pandori";
    const char* home = std::getenv("HOME");
    // Without HOME the folder is relative to the working directory: "./.local/share/pandori".
    return std::filesystem::path(home && *home ? home : ".") / ".local/share/pandori";
}

namespace {

// A version the device reports: digits and dots, as "7.1" or "8.1.2".
std::string readSystemVersion(const std::string& text, std::optional<std::string>& version) {
    // The first character must be a digit and the length at most 16, so "7.1" and "8.1.2" pass
    // while "", ".7" and any 17-character text fail.
    const bool digitsAndDots = !text.empty() && text.size() <= 16 && std::isdigit(static_cast<unsigned char>(text[0])) &&
                               text.find_first_not_of("0123456789.") == std::string::npos;
    if (!digitsAndDots) return "'" + text + "' is no system version (digits and dots, e.g. 7.1)";
    version = text;
    return {};
}

std::string readScreenScale(const std::string& text, std::optional<double>& scale) {
    if (text != "1" && text != "2" && text != "3") return "the screen scale is 1, 2 or 3, not '" + text + "'";
    // Only "1", "2" or "3" reach here, so the single digit converts directly: "2" gives 2.0.
    scale = text[0] - '0';
    return {};
}

// KEY=VALUE, the value percent-decoded; the option may be given again for more keys.
std::string readLaunchOption(const std::string& text, std::map<std::string, std::string>& options) {
    const auto eq = text.find('=');
    // A missing "=", an empty key ("=x") or a value whose percent decoding fails all give no
    // value; "a=b%20c" yields the value "b c".
    const auto value = eq == std::string::npos || eq == 0 ? std::nullopt : web::decodeFromPercentEscapeString(text.substr(eq + 1));
    if (!value) return "expected KEY=VALUE (value percent-encoded), not '" + text + "'";
    // The key ends at the first "=", so any later "=" belongs to the value; giving the same key
    // again keeps its last value.
    options[text.substr(0, eq)] = *value;
    return {};
}

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args, const std::filesystem::path& resourcesDir) {
    ProgramOptions options;
    app::LaunchConfig& launch = options.launch;
    launch.resourcesDir = resourcesDir;
    launch.settingsFile = resourcesDir / "settings.json";
    launch.dataDir = defaultDataDir();
    launch.modelName = "iPhone";

    // A setter answers why a value is refused, or "" when it takes it.
    using Setter = std::function<std::string(const std::string&)>;
    // Builds a setter that assigns the text to a string field captured by reference; the fields
    // belong to `options`, which outlives the map.
    const auto set = [](auto& field) { return [&field](const std::string& v) { field = v; return std::string(); }; };
    // "--settings", "--data" and "--script" turn the text into a path; "--system-version",
    // "--screen-scale" and "--launch-option" validate it before storing.
    const std::map<std::string, Setter> withValue{
        {"--settings", [&](const std::string& v) { launch.settingsFile = v; return std::string(); }},
        {"--site", set(launch.site)},
        {"--data", [&](const std::string& v) { launch.dataDir = v; return std::string(); }},
        {"--model", set(launch.modelName)},
        {"--script", [&](const std::string& v) { options.scriptFile = std::filesystem::path(v); return std::string(); }},
        {"--engine", set(options.engine)},
        {"--system-version", [&](const std::string& v) { return readSystemVersion(v, launch.systemVersion); }},
        {"--screen-scale", [&](const std::string& v) { return readScreenScale(v, launch.screenScale); }},
        {"--launch-option", [&](const std::string& v) { return readLaunchOption(v, launch.launchOptions); }},
    };
    const std::map<std::string, bool*> flags{
        {"--manual-clock", &launch.manualClock}, {"--echo-log", &options.echoLog}, {"--help", &options.help},
        {"-h", &options.help}};

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Flags match only as whole words, so "--help=1" is not a flag and then fails as an
        // unknown option.
        if (auto flag = flags.find(arg); flag != flags.end()) {
            *flag->second = true;
            continue;
        }
        std::string name = arg, value;
        bool inlineValue = false;
        // Only an argument starting with "--" splits at its first "="; "-x=1" stays whole and is
        // reported as unknown.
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
        if (auto refused = setter->second(value); !refused.empty()) return {std::nullopt, name + ": " + refused};
    }
    // Checked after the loop, so "--engine x --help" still fails instead of showing help.
    if (options.engine != "deterministic" && options.engine != "webkit")
        return {std::nullopt, "unknown engine '" + options.engine + "' (deterministic or webkit)"};
    // The error is empty exactly when options are returned.
    return {options, ""};
}

}  // namespace console
