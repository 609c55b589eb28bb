// The command table, line handling and the console's own commands.
#include "console/Commands.h"

#include <chrono>
#include <sstream>

#include "console/ArgReaders.h"
#include "console/HelpText.h"
#include "console/Printable.h"
#include "console/ShowText.h"
#include "platform/core/Log.h"
#include "platform/runloop/RunLoop.h"

namespace console {

namespace {

// name is the first whitespace-separated word and words holds the later ones. rest is the raw text
// after the name, without leading spaces and tabs and without trailing spaces, tabs and carriage
// returns: "say  hello  world \r" gives words {"hello", "world"} and rest "hello  world".
CommandArgs splitLine(const std::string& line, std::string& name) {
    CommandArgs args;
    std::istringstream words(line);
    words >> name;
    for (std::string word; words >> word;) args.words.push_back(word);
    // The stream skipped only leading whitespace, so the first occurrence of name in the line is
    // where the first word starts. For a blank line name is empty, find gives 0, and no rest is
    // found.
    const auto start = line.find_first_not_of(" \t", line.find(name) + name.size());
    if (start != std::string::npos) args.rest = line.substr(start);
    while (!args.rest.empty() && (args.rest.back() == ' ' || args.rest.back() == '\t' || args.rest.back() == '\r'))
        args.rest.pop_back();
    return args;
}

// Real clock: runs the loop until `seconds` of real time have passed.
void runFor(double seconds) {
    auto& loop = platform::RunLoop::main();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // One pass runs before the clock is checked, so even a run of 0 seconds handles ready work
    // once. The wait is capped at the time left, so the loop wakes by the deadline.
    for (;;) {
        loop.runOnePass();
        const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return;
        loop.waitForWork(left);
    }
}

}  // namespace

// The groups register their commands in this order, and order_ keeps it for help.
Commands::Commands(std::ostream& out, ConsoleFacts& facts) : out_(out), facts_(facts) {
    addPageCommands();
    addOverlayCommands();
    addWorldCommands();
    addServiceCommands();
    addQQCommands();
    addPictureCommands();
    addLifeCycleCommands();
    addConsoleCommands();
}

void Commands::add(std::string name, std::string usage, std::string description, std::size_t minWords,
                   std::optional<std::size_t> maxWords, std::function<CommandResult(const CommandArgs&)> run) {
    order_.push_back(name);
    // A repeated name replaces the earlier spec in the table but appears twice in order_.
    table_[std::move(name)] = {std::move(usage), std::move(description), minWords, maxWords, std::move(run)};
}

Commands::Outcome Commands::execute(const std::string& line) {
    std::string name;
    const CommandArgs args = splitLine(line, name);
    // A first word starting with "#" makes the whole line a comment.
    if (name.empty() || name.starts_with('#')) return Outcome::Continue;
    const auto command = table_.find(name);
    if (command == table_.end()) {
        out_ << "error: unknown command '" << name << "' (try help)" << std::endl;
        return Outcome::Continue;
    }
    const CommandSpec& spec = command->second;
    CommandResult result;
    // The word count is checked before run, so a command's function can index words up to minWords
    // - 1 without checking.
    if (args.words.size() < spec.minWords || (spec.maxWords && args.words.size() > *spec.maxWords))
        result = "usage: " + name + (spec.usage.empty() ? "" : " " + spec.usage);
    else
        result = spec.run(args);
    // Only a returned message is printed; nullopt means success and prints nothing.
    if (result) out_ << "error: " << name << ": " << *result << std::endl;
    // quit_ is never cleared, so once it is set every later execute returns Quit.
    return quit_ ? Outcome::Quit : Outcome::Continue;
}

// True when the main loop became idle within kWaitSeconds.
bool Commands::waitForIdle() { return platform::RunLoop::main().runUntilIdle(kWaitSeconds); }

std::vector<Commands::HelpEntry> Commands::helpEntries() const {
    std::vector<HelpEntry> entries;
    for (const auto& name : order_) {
        const auto& spec = table_.at(name);
        entries.push_back({name, spec.usage, spec.description});
    }
    return entries;
}

void Commands::addConsoleCommands() {
    add("advance", "SECONDS", "time passes, at most 86400 s (manual clock: timers fire in order; real clock: the loop runs that long)", 1, 1,
        [](const CommandArgs& args) -> CommandResult {
            std::string error;
            const auto seconds = readNumber(args.words[0], error);
            // A negative number reports "time cannot go back"; text that is not a number reports
            // the reader's own error.
            if (!seconds || *seconds < 0) return seconds ? "time cannot go back" : error;
            // A day at a time: more would block a real clock for ages and lose a manual clock's precision.
            if (*seconds > kMaxAdvanceSeconds) return "at most " + std::to_string(static_cast<int>(kMaxAdvanceSeconds)) + " seconds at a time";
            auto& loop = platform::RunLoop::main();
            // A manual clock moves at once, firing the timers in order; a real clock waits the
            // full time.
            if (loop.clock().isManual()) loop.advance(*seconds);
            else runFor(*seconds);
            return std::nullopt;
        });
    add("wait", "", "wait until queued tasks, loads and background work are done (at most 30 s)", 0, 0,
        [](const CommandArgs&) -> CommandResult {
            if (!waitForIdle()) return "still busy after " + std::to_string(static_cast<int>(kWaitSeconds)) + " s";
            return std::nullopt;
        });
    add("state", "", "print the state as one line of JSON", 0, 0, [this](const CommandArgs&) -> CommandResult {
        // The replace handler puts U+FFFD in place of invalid UTF-8 instead of throwing, so the
        // line always prints.
        out_ << stateJson(facts_).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
        return std::nullopt;
    });
    add("show", "", "draw the screen as a person sees it, top to bottom", 0, 0, [this](const CommandArgs&) -> CommandResult {
        out_ << showText(stateJson(facts_)) << std::flush;
        return std::nullopt;
    });
    add("log", "", "print the log lines (control characters escaped)", 0, 0, [this](const CommandArgs&) -> CommandResult {
        const auto lines = platform::Log::shared().lines();
        if (lines.empty()) out_ << "(the log is empty)\n";
        for (const auto& line : lines) out_ << printable(line) << '\n';
        out_ << std::flush;
        return std::nullopt;
    });
    add("help", "", "print this help", 0, 0, [this](const CommandArgs&) -> CommandResult {
        out_ << helpText(helpEntries()) << std::flush;
        return std::nullopt;
    });
    add("quit", "", "wait for background work, then end the program", 0, 0, [this](const CommandArgs&) -> CommandResult {
        // Only the flag is set here; execute returns Quit once this command returns.
        quit_ = true;
        return std::nullopt;
    });
}

}  // namespace console
