#pragma once
// Reads lines from a file descriptor on its own thread and hands each one on,
// then reports the end of input. It can be stopped while waiting for input.
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace console {

// Cuts a stream of bytes into lines at "\n" (a "\r" before it is dropped). Each
// byte is looked at once, however the stream is cut into pieces, so a line of
// any length costs time in proportion to its bytes.
class LineSplitter {
public:
    using LineHandler = std::function<void(std::string)>;

    // Adds bytes and hands on every line they complete.
    void feed(std::string_view bytes, const LineHandler& onLine);
    // Hands on what is left after the last "\n", if anything.
    void finish(const LineHandler& onLine);

private:
    std::string pending_;
    std::size_t scanned_ = 0;  // bytes of pending_ known to hold no "\n"
};

class LineReader {
public:
    using LineHandler = std::function<void(std::string)>;
    using EndHandler = std::function<void()>;

    // Takes ownership of `fd` only when `ownsFd`. Handlers run on the reader thread.
    LineReader(int fd, bool ownsFd, LineHandler onLine, EndHandler onEnd);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Stops reading (no more handlers run after it returns) and joins the thread.
    void stop();

private:
    void run();
    // Waits until the input or the stop pipe is readable; false when stopped.
    bool waitForInput() const;

    int fd_;
    bool ownsFd_;
    int stopRead_ = -1;
    int stopWrite_ = -1;
    LineHandler onLine_;
    EndHandler onEnd_;
    std::thread thread_;
};

}  // namespace console
