#include "console/Program.h"

#include <fcntl.h>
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

namespace console {

namespace {

int fail(std::string message) {
    std::replace(message.begin(), message.end(), '\n', ' ');
    std::cerr << "pandori: " << message << std::endl;
    return 2;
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
        input = ::open(options.scriptFile->c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0) return fail(options.scriptFile->string() + ": " + std::strerror(errno));
    }

    app::resetProcessWideState(options.launch.manualClock);
    const double clockOrigin = platform::RunLoop::main().now();
    if (options.echoLog) platform::Log::shared().setEcho(true);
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
