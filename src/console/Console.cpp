#include "console/Console.h"

#include "console/LineReader.h"
#include "platform/net/TransferThread.h"
#include "platform/runloop/RunLoop.h"
#include "platform/web/WebEngine.h"

namespace console {

namespace {
// How long the idle loop sleeps at most before looking again.
constexpr double kIdleSlice = 0.5;
// The end waits this long for background work, then cancels the loads still under way
// and gives their tasks this long to end on their failure path: within the help's 30 s.
constexpr double kEndWaitSeconds = 25;
constexpr double kCancelledWorkSeconds = 3;

void finishBackgroundWork() {
    auto& loop = platform::RunLoop::main();
    if (loop.runUntilIdle(kEndWaitSeconds)) return;
    platform::net::TransferThread::shared().cancelAll();
    platform::web::cancelPageLoads();
    loop.runUntilIdle(kCancelledWorkSeconds);
}
}  // namespace

Console::Console(std::ostream& out, ConsoleFacts facts) : out_(out), facts_(std::move(facts)), commands_(out, facts_) {}

int Console::run(int fd, bool ownsFd, bool interactive) {
    auto& loop = platform::RunLoop::main();
    // The posted tasks only touch this object on the main thread; the reader is
    // stopped (joined) before this function returns, and the queue is drained below.
    LineReader reader(
        fd, ownsFd, [this, &loop](std::string line) { loop.post([this, line = std::move(line)] { lines_.push_back(line); }); },
        [this, &loop] { loop.post([this] { inputEnded_ = true; }); });

    if (interactive) out_ << kGreeting << '\n' << kPrompt << std::flush;
    for (;;) {
        loop.runOnePass();
        if (!lines_.empty()) {
            const std::string line = std::move(lines_.front());
            lines_.pop_front();
            if (commands_.execute(line) == Commands::Outcome::Quit) break;
            if (interactive && lines_.empty()) out_ << kPrompt << std::flush;
            continue;
        }
        if (inputEnded_) break;
        loop.waitForWork(kIdleSlice);
    }
    reader.stop();
    finishBackgroundWork();
    return 0;
}

}  // namespace console
