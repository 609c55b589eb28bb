#pragma once
// Runs the real pandori program as a child process: its outputs, its exit
// status, and a fixture with a data folder and a loopback site for every tab.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Starts the program with `args`, writes `input` to its standard input, closes
// it and collects both outputs until it exits (killed after `limit` seconds).
// A terminal stays open until the program ends: the input should end in "quit".
inline ProgramRun runProgram(const std::vector<std::string>& args, const std::string& input, double limit = 60,
                             Input kind = Input::Pipe) {
    int in[2], out[2], err[2];
    if (!openInput(kind, in) || ::pipe(out) != 0 || ::pipe(err) != 0) return {};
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
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, PANDORI_PROGRAM, &actions, nullptr, cargs.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ProgramRun run;
    if (spawned != 0) {
        for (int fd : {in[1], out[0], err[0]}) ::close(fd);
        return run;
    }
    // Scripts are small: the pipe takes them whole.
    [[maybe_unused]] const auto written = ::write(in[1], input.data(), input.size());
    if (kind == Input::Pipe) ::close(in[1]);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&run.out, &run.err};
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (::poll(fds, 2, 200) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    if (open > 0) ::kill(pid, SIGKILL);
    for (auto& fd : fds)
        if (fd.fd >= 0) ::close(fd.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (kind == Input::Terminal) ::close(in[1]);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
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
