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
    // for background work. Returns the exit status.
    int run(int fd, bool ownsFd);

private:
    ConsoleFacts facts_;
    Commands commands_;
    // Main thread only; filled by tasks the reader posts.
    std::deque<std::string> lines_;
    bool inputEnded_ = false;
};

}  // namespace console
