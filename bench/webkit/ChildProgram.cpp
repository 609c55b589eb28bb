/*
 * Runs a program as a child process with its standard input, output and error on pipes, so a
 * benchmark can write command lines to it and read its output line by line within a time limit.
 * The constructor spawns it and keeps the parent's ends of the pipes. readLine keeps unfinished
 * output in buffered_ and polls output and error together. Standard error is non-blocking and is
 * drained into errors_ by running, readLine and errorText, so the child does not stall on a full
 * error pipe. quit asks with "quit", waits, kills if needed and closes all three descriptors; the
 * destructor calls it.
 */
#include "ChildProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double secondsLeft(Clock::time_point deadline) {
    return std::chrono::duration<double>(deadline - Clock::now()).count();
}

}  // namespace

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& args) {
    // A child that died must not take this process with it on the next write.
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    // O_CLOEXEC keeps the child from inheriting the original pipe ends; it gets only the dup2
    // copies. If any pipe fails, every descriptor stays -1 and started() is false.
    if (::pipe2(in, O_CLOEXEC) != 0) return;
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        for (const int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // If the spawn fails, pid_ stays -1 but the pipes are still set up below, so started() is the
    // only sign of failure.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The child's ends are closed in the parent, so a read on output_ ends with 0 once the child's
    // copies are closed.
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
    ::fcntl(error_, F_SETFL, O_NONBLOCK);
}


bool ChildProgram::running() {
    drainErrors();
    if (pid_ <= 0) return false;
    // 0 means still alive. Any other result, whether reaped or an error, marks the child gone, so
    // later calls skip waitpid.
    if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
    pid_ = -1;
    return false;
}

bool ChildProgram::send(const std::string& line) {
    const std::string text = line + "\n";
    return ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

std::optional<std::string> ChildProgram::readLine(double timeoutSeconds) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    for (;;) {
        if (const auto end = buffered_.find('\n'); end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const double left = secondsLeft(deadline);
        if (left <= 0) return std::nullopt;
        pollfd ready[2] = {{output_, POLLIN, 0}, {error_, POLLIN, 0}};
        // Milliseconds round down, so the +1 makes 0.0004 s left wait 1 ms instead of 0. On a
        // time-out or an interrupt the loop checks the deadline again.
        if (::poll(ready, 2, static_cast<int>(left * 1000) + 1) <= 0) continue;
        drainErrors();
        // Only standard error was ready and it has just been drained.
        if (ready[0].revents == 0) continue;
        char chunk[65536];
        const ssize_t got = ::read(output_, chunk, sizeof chunk);
        // Both end of output (0) and a read error (-1) end the call, and any partial line is kept
        // in buffered_.
        if (got <= 0) return std::nullopt;
        buffered_.append(chunk, static_cast<std::size_t>(got));
    }
}

std::string ChildProgram::errorText() {
    drainErrors();
    return errors_;
}

void ChildProgram::drainErrors() {
    // Read as it comes, so a chatty child never blocks on a full pipe; the first 64 KiB are kept.
    char chunk[4096];
    // The loop stops when read returns 0 or -1, which includes the empty non-blocking pipe. A
    // chunk that arrives while errors_ is under 65536 bytes is kept whole, so errors_ can reach
    // 69631 bytes.
    for (ssize_t got; error_ >= 0 && (got = ::read(error_, chunk, sizeof chunk)) > 0;)
        if (errors_.size() < 65536) errors_.append(chunk, static_cast<std::size_t>(got));
}

void ChildProgram::quit() {
    if (running()) {
        send("quit");
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (running() && secondsLeft(deadline) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // If the child is still running after polling every 5 ms for 10 s, it gets SIGKILL and a
        // blocking waitpid reaps it.
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    // Setting each descriptor to -1 lets a later quit, such as the one in the destructor, close
    // nothing twice.
    for (int* fd : {&input_, &output_, &error_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

}  // namespace bench
