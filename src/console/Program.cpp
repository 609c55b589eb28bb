#include "console/Program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iostream>

#include "app/ClientProcess.h"
#include "console/Console.h"
#include "console/HelpText.h"
#include "console/ProgramOptions.h"
#include "platform/core/Log.h"
#include "platform/runloop/RunLoop.h"
#ifdef PANDORI_WEBKIT_ENGINE_MODULE
#include <dlfcn.h>
#endif

namespace console {

namespace {

int fail(std::string message) {
    std::replace(message.begin(), message.end(), '\n', ' ');
    std::cerr << "pandori: " << message << std::endl;
    return 2;
}

// The script file, open for reading; -1 with `error` set when it cannot be a script.
int openScript(const std::filesystem::path& file, std::string& error) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "--script " + file.string() + ": " + std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        error = "--script " + file.string() + ": a folder, not a file of commands";
        return -1;
    }
    return fd;
}

bool installEngine(std::string& error) {
#ifdef PANDORI_WEBKIT_ENGINE_MODULE
    // The engine and the libraries under it load only now, so a run with the
    // deterministic engine does not pay for loading them. The module stays loaded.
    void* const module = ::dlopen(PANDORI_WEBKIT_ENGINE_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        error = std::string("cannot load the WebKit engine: ") + ::dlerror();
        return false;
    }
    using Install = bool (*)(std::string*);
    const auto install = reinterpret_cast<Install>(::dlsym(module, "pandori_install_webkit_engine"));
    if (!install) {
        error = std::string("the WebKit engine module has no entry point: ") + ::dlerror();
        return false;
    }
    return install(&error);
#else
    error = "this build has no WebKit engine (WebKitGTK 6 was not found when it was configured)";
    return false;
#endif
}

}  // namespace

int runProgram(const std::vector<std::string>& args, const std::filesystem::path& resourcesDir,
               std::chrono::steady_clock::time_point started) {
    const auto parsed = parseOptions(args, resourcesDir);
    if (!parsed.options) return fail(parsed.error + "\n" + usageLine());
    const ProgramOptions& options = *parsed.options;
    if (options.help) {
        ConsoleFacts facts;
        std::cout << helpText(Commands(std::cout, facts).helpEntries()) << std::flush;
        return 0;
    }

    int input = STDIN_FILENO;
    if (options.scriptFile) {
        std::string error;
        input = openScript(*options.scriptFile, error);
        if (input < 0) return fail(error);
    }

    app::resetProcessWideState(options.launch.manualClock);
    const double clockOrigin = platform::RunLoop::main().now();
    if (options.echoLog) platform::Log::shared().setEcho(true);
    if (options.engine == "webkit") {
        std::string engineError;
        if (!installEngine(engineError)) {
            if (options.scriptFile) ::close(input);
            return fail(engineError);
        }
    }
    std::string error;
    auto process = app::ClientProcess::launch(options.launch, error);
    if (!process) {
        if (options.scriptFile) ::close(input);
        return fail(error);
    }
    // Start-up ends when the launch returned and the run loop's first pass ran:
    // by then the first page's request is with the URL loader.
    platform::RunLoop::main().runPending();
    ConsoleFacts facts;
    facts.clockOrigin = clockOrigin;
    facts.startupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();

    int status = 0;
    {
        Console console(std::cout, facts);
        // A person at a terminal gets a greeting and a prompt; scripts and pipes only what they ask.
        const bool interactive = !options.scriptFile && ::isatty(STDIN_FILENO) == 1;
        status = console.run(input, options.scriptFile.has_value(), interactive);
    }
    process.reset();
    // Views, loads and worker threads end here, before static destruction.
    app::resetProcessWideState(options.launch.manualClock);
    return status;
}

}  // namespace console
