#pragma once
// The console loop. A reader thread posts each input line to the main run loop;
// the main thread runs the run loop and executes the lines in order, each only
// after the previous one finished (a line that waits or advances time runs the
// loop itself, and lines arriving meanwhile queue behind it).
#include <deque>
#include <memory>
#include <ostream>
#include <string>

#include "console/Commands.h"
#include "console/StateJson.h"

namespace console {

class Console {
public:
    Console(std::ostream& out, ConsoleFacts facts);

    // Reads commands from `fd` until "quit" or the end of input, then waits
    // for background work. Returns the exit status. `interactive` (a person at
    // a terminal) adds a greeting line and a prompt before each command.
    int run(int fd, bool ownsFd, bool interactive = false);

    static constexpr const char* kGreeting =
        "Pandori client console: type help for the commands, quit to end.";
    static constexpr const char* kPrompt = "pandori> ";

private:
    std::ostream& out_;
    ConsoleFacts facts_;
    Commands commands_;
    // Main thread only; filled by tasks the reader posts.
    std::deque<std::string> lines_;
    bool inputEnded_ = false;
};

}  // namespace console
