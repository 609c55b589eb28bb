#pragma once
// The pandori program as a child process, for benchmarks that measure a whole
// client: its standard input takes console commands, its standard output is
// read line by line, and every wait on it is bounded.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace bench {

class ChildProgram {
public:
    // Starts `program` with `args`; check started() before use.
    ChildProgram(const std::string& program, const std::vector<std::string>& args);
    ~ChildProgram() { quit(); }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();
    bool send(const std::string& line);
    // The next line of standard output; none on time-out or end of output.
    std::optional<std::string> readLine(double timeoutSeconds);
    // Ends the child: "quit", then SIGKILL when it is still there after 10 s.
    void quit();
    // What the child wrote to standard error so far (it exits when it cannot start).
    std::string errorText();

private:
    void drainErrors();

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
    std::string buffered_;
    std::string errors_;
};

}  // namespace bench
