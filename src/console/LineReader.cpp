#include "console/LineReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace console {

LineReader::LineReader(int fd, bool ownsFd, LineHandler onLine, EndHandler onEnd)
    : fd_(fd), ownsFd_(ownsFd), onLine_(std::move(onLine)), onEnd_(std::move(onEnd)) {
    int pipeFds[2];
    if (::pipe(pipeFds) == 0) {
        stopRead_ = pipeFds[0];
        stopWrite_ = pipeFds[1];
    }
    thread_ = std::thread([this] { run(); });
}

LineReader::~LineReader() {
    stop();
    if (stopRead_ >= 0) ::close(stopRead_);
    if (stopWrite_ >= 0) ::close(stopWrite_);
    if (ownsFd_) ::close(fd_);
}

void LineReader::stop() {
    if (!thread_.joinable()) return;
    if (stopWrite_ >= 0) {
        const char byte = 0;
        [[maybe_unused]] const auto written = ::write(stopWrite_, &byte, 1);
    }
    thread_.join();
}

bool LineReader::waitForInput() const {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {stopRead_, POLLIN, 0}};
    const nfds_t count = stopRead_ >= 0 ? 2 : 1;
    for (;;) {
        const int ready = ::poll(fds, count, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return true;  // let read() report the problem
        return count < 2 || !(fds[1].revents & POLLIN);
    }
}

void LineReader::run() {
    std::string pending;
    char buffer[4096];
    for (;;) {
        if (!waitForInput()) return;
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(got));
        for (auto newline = pending.find('\n'); newline != std::string::npos; newline = pending.find('\n')) {
            std::string line = pending.substr(0, newline);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pending.erase(0, newline + 1);
            onLine_(std::move(line));
        }
    }
    if (!pending.empty()) onLine_(std::move(pending));
    onEnd_();
}

}  // namespace console
