#pragma once
// Runs the real pandori program as a child process: its outputs, its exit
// status, and a fixture with a data folder and a loopback site for every tab.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/http/LoopbackServer.h"

extern char** environ;

namespace programtest {

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::LoopbackServer;

struct ProgramRun {
    int status = -1;  // exit status, -1 when killed or not exited
    std::string out;
    std::string err;

    std::vector<std::string> outLines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Every line of "state" output, in order.
    std::vector<json> states() const {
        std::vector<json> found;
        for (const auto& line : outLines())
            if (line.starts_with("{")) found.push_back(json::parse(line));
        return found;
    }
    json lastState() const {
        auto all = states();
        return all.empty() ? json() : all.back();
    }
};

enum class Input { Pipe, Terminal };

// Standard input for the child: a pipe, or a pseudo-terminal as a person's
// console would be. in[0] is the child's end, in[1] ours.
inline bool openInput(Input kind, int in[2]) {
    if (kind == Input::Pipe) return ::pipe(in) == 0;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    const char* name = ::grantpt(master) == 0 && ::unlockpt(master) == 0 ? ::ptsname(master) : nullptr;
    const int child = name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (child < 0) {
        ::close(master);
        return false;
    }
    in[0] = child;
    in[1] = master;
    return true;
}

// Whether this machine gives out pseudo-terminals.
inline bool terminalAvailable() {
    int ends[2];
    if (!openInput(Input::Terminal, ends)) return false;
    ::close(ends[0]);
    ::close(ends[1]);
    return true;
}

// The program running beside the test: the test sends commands as it goes and reads
// the output as it comes; the end collects the rest and the exit status.
class ProgramSession {
public:
    explicit ProgramSession(const std::vector<std::string>& args, Input kind = Input::Pipe) : kind_(kind) {
        int in[2], out[2], err[2];
        if (!openInput(kind, in) || ::pipe(out) != 0 || ::pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);

        std::vector<std::string> argv{PANDORI_PROGRAM};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargs;
        for (auto& a : argv) cargs.push_back(a.data());
        cargs.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, PANDORI_PROGRAM, &actions, nullptr, cargs.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        input_ = in[1];
        fds_[0] = {out[0], POLLIN, 0};
        fds_[1] = {err[0], POLLIN, 0};
        if (spawned != 0) {
            pid_ = 0;
            closeAll();
        }
    }
    ~ProgramSession() {
        if (pid_ > 0) finish(0);
    }
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    // Scripts are small: the pipe takes them whole.
    void send(const std::string& commands) {
        if (input_ < 0) return;
        [[maybe_unused]] const auto written = ::write(input_, commands.data(), commands.size());
    }

    // The next line of "state" output not read yet; null when none comes within `limit` seconds.
    json nextState(double limit) {
        const auto deadline = deadlineIn(limit);
        for (;;) {
            for (auto end = run_.out.find('\n', read_); end != std::string::npos; end = run_.out.find('\n', read_)) {
                const auto line = run_.out.substr(read_, end - read_);
                read_ = end + 1;
                if (line.starts_with("{")) return json::parse(line);
            }
            if (open_ == 0 || std::chrono::steady_clock::now() >= deadline) return json();
            collect(deadline);
        }
    }

    // Closes a pipe input (a terminal stays open until the end: the input should end in
    // "quit"), collects both outputs until the program exits, killed after `limit` seconds.
    ProgramRun finish(double limit) {
        if (kind_ == Input::Pipe && input_ >= 0) {
            ::close(input_);
            input_ = -1;
        }
        const auto deadline = deadlineIn(limit);
        while (open_ > 0 && std::chrono::steady_clock::now() < deadline) collect(deadline);
        if (pid_ <= 0) return run_;
        if (open_ > 0) ::kill(pid_, SIGKILL);
        closeAll();
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        run_.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run_;
    }

private:
    using Deadline = std::chrono::steady_clock::time_point;
    static Deadline deadlineIn(double seconds) {
        return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    }
    // Reads what arrives before `deadline` (at most 200 ms).
    void collect(Deadline deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (::poll(fds_, 2, static_cast<int>(std::clamp<long long>(left, 0, 200))) <= 0) return;
        std::string* sinks[2] = {&run_.out, &run_.err};
        for (int i = 0; i < 2; ++i) {
            if (fds_[i].fd < 0 || !(fds_[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds_[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(fds_[i].fd);
                fds_[i].fd = -1;
                --open_;
            }
        }
    }
    void closeAll() {
        for (auto& fd : fds_) {
            if (fd.fd >= 0) ::close(fd.fd);
            fd.fd = -1;
        }
        open_ = 0;
        if (input_ >= 0) ::close(input_);
        input_ = -1;
    }

    const Input kind_;
    pid_t pid_ = 0;
    int input_ = -1;
    pollfd fds_[2] = {{-1, POLLIN, 0}, {-1, POLLIN, 0}};
    int open_ = 2;
    std::size_t read_ = 0;
    ProgramRun run_;
};

// Starts the program with `args`, writes `input` to its standard input, closes
// it and collects both outputs until it exits (killed after `limit` seconds).
// A terminal stays open until the program ends: the input should end in "quit".
inline ProgramRun runProgram(const std::vector<std::string>& args, const std::string& input, double limit = 60,
                             Input kind = Input::Pipe) {
    ProgramSession session(args, kind);
    if (!session.started()) return {};
    session.send(input);
    return session.finish(limit);
}

inline const std::vector<std::string> kTabPaths{"/user/index.html", "/products/index.html", "/home/index.html",
                                         "/news/index.html", "/share/index.html", "/lead/"};

// A temporary folder for the data and script files, removed afterwards; and a
// loopback site serving a page for every tab.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pandori-program-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        for (const auto& path : kTabPaths) site_.route(path, {.body = "<html><body>" + path + "</body></html>"});
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path dataDir(const std::string& name = "data") const { return root_ / name; }

    // A copy of the shipped settings with `changes` applied, in a file of its own.
    fs::path settingsWith(const json& changes) const {
        std::ifstream in(fs::path(PANDORI_RESOURCES_DIR) / "settings.json");
        json settings = json::parse(in);
        settings.update(changes);
        const fs::path file = root_ / ("settings-" + std::to_string(std::hash<std::string>()(changes.dump())) + ".json");
        std::ofstream(file) << settings.dump();
        return file;
    }

    std::vector<std::string> args(const std::string& site, const std::string& data = "data") const {
        return {"--site", site, "--data", dataDir(data).string(), "--model", "iPhone Simulator", "--manual-clock"};
    }
    ProgramRun runOnSite(const std::string& input, const std::string& data = "data") {
        return runProgram(args(site_.baseUrl(), data), input);
    }
    // Runs on the site with `commands` as the --script file; `input` is standard input.
    ProgramRun runScriptOnSite(const std::string& commands, const std::string& input = "") {
        const fs::path script = root_ / "script.txt";
        std::ofstream(script) << commands;
        auto arguments = args(site_.baseUrl());
        arguments.insert(arguments.end(), {"--script", script.string()});
        return runProgram(arguments, input);
    }

    fs::path root_;
    LoopbackServer site_;
};

}  // namespace programtest
