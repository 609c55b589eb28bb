/*
 * Runs input reading on its own thread: run polls the input and a stop pipe, reads up to 64 KiB at
 * a time, and passes the bytes to a LineSplitter, which keeps the unfinished tail between reads.
 * At end of input or a read error the tail becomes a last line and onEnd runs. stop writes one
 * byte to the pipe, so a waiting thread returns without running either handler.
 */
#include "console/LineReader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace console {

void LineSplitter::feed(std::string_view bytes, const LineHandler& onLine) {
    pending_.append(bytes);
    std::size_t start = 0;
    // The search resumes at scanned_, skipping bytes an earlier feed already found free of "\n".
    // Example: "ab\ncd" gives "ab" and keeps "cd" (scanned_ 2); then "e\r\n" gives "cde".
    for (auto newline = pending_.find('\n', scanned_); newline != std::string::npos;
         newline = pending_.find('\n', start)) {
        auto end = newline;
        if (end > start && pending_[end - 1] == '\r') --end;
        onLine(pending_.substr(start, end - start));
        start = newline + 1;
    }
    pending_.erase(0, start);
    scanned_ = pending_.size();
}

void LineSplitter::finish(const LineHandler& onLine) {
    if (!pending_.empty()) onLine(std::move(pending_));
    pending_.clear();
    scanned_ = 0;
}

LineReader::LineReader(int fd, bool ownsFd, LineHandler onLine, EndHandler onEnd)
    : fd_(fd), ownsFd_(ownsFd), onLine_(std::move(onLine)), onEnd_(std::move(onEnd)) {
    int pipeFds[2];
    // If the pipe cannot be made, both descriptors stay -1, poll watches only the input, and stop
    // can only join once the input ends.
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
        // When both are readable, the stop pipe wins and no further read happens.
        return count < 2 || !(fds[1].revents & POLLIN);
    }
}

void LineReader::run() {
    LineSplitter splitter;
    char buffer[65536];
    for (;;) {
        if (!waitForInput()) return;
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        splitter.feed(std::string_view(buffer, static_cast<std::size_t>(got)), onLine_);
    }
    splitter.finish(onLine_);
    onEnd_();
}

}  // namespace console
