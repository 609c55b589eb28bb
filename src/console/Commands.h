#pragma once
// The console's commands: each line names a command and its arguments; the
// command plays the user or the outside world, or prints what is on screen.
// Main thread only.
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/StateJson.h"

namespace console {

// A command line split into words; `rest` is the raw text after the command name.
struct CommandArgs {
    std::vector<std::string> words;
    std::string rest;
};

// Errors are values: a command that cannot run says why.
using CommandResult = std::optional<std::string>;

struct CommandSpec {
    std::string usage;        // the arguments, as in --help
    std::string description;  // one line
    std::size_t minWords = 0;
    std::optional<std::size_t> maxWords;  // none: any number
    std::function<CommandResult(const CommandArgs&)> run;
};

class Commands {
public:
    enum class Outcome { Continue, Quit };

    Commands(std::ostream& out, ConsoleFacts& facts);

    // Runs one input line. Empty lines and "#" comments do nothing; a bad line
    // prints one "error: ..." line.
    Outcome execute(const std::string& line);

    // Background work and queued tasks run until idle or the time limit passes.
    static constexpr double kWaitSeconds = 30;
    // The most one "advance" moves the clock.
    static constexpr double kMaxAdvanceSeconds = 86400;
    static bool waitForIdle();

    // The command list for --help: name, usage, description, in help order.
    struct HelpEntry {
        std::string name, usage, description;
    };
    std::vector<HelpEntry> helpEntries() const;

private:
    void addPageCommands();
    void addOverlayCommands();
    void addWorldCommands();
    void addServiceCommands();
    void addQQCommands();
    void addPictureCommands();
    void addLifeCycleCommands();
    void addConsoleCommands();
    void add(std::string name, std::string usage, std::string description, std::size_t minWords,
             std::optional<std::size_t> maxWords, std::function<CommandResult(const CommandArgs&)> run);

    std::ostream& out_;
    ConsoleFacts& facts_;
    std::map<std::string, CommandSpec> table_;
    std::vector<std::string> order_;
    bool quit_ = false;
};

}  // namespace console
