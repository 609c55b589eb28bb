/*
 * Drives libcurl's multi interface from an epoll loop. The constructor puts the wake eventfd into
 * the epoll set and registers onSocket and onTimer. Through watch, libcurl reports which sockets
 * to add, change or drop; through setDue, when it next needs a time-out call. waitAndAct blocks in
 * epoll_wait for at most the time left until that point. It then passes each ready socket, with
 * its readiness turned into libcurl's mask, to curl_multi_socket_action, and runs the time-out
 * action once it is due.
 */
#include "platform/net/SocketEvents.h"

#include <curl/curl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace platform::net {

namespace {

using Clock = std::chrono::steady_clock;

int onSocket(CURL*, curl_socket_t socket, int what, void* events, void*) {
    static_cast<SocketEvents*>(events)->watch(socket, what);
    return 0;
}

int onTimer(CURLM*, long milliseconds, void* events) {
    static_cast<SocketEvents*>(events)->setDue(milliseconds);
    return 0;
}

int curlMaskOf(std::uint32_t ready) {
    int mask = 0;
    if (ready & EPOLLIN) mask |= CURL_CSELECT_IN;
    if (ready & EPOLLOUT) mask |= CURL_CSELECT_OUT;
    if (ready & (EPOLLERR | EPOLLHUP)) mask |= CURL_CSELECT_ERR;
    return mask;
}

}  // namespace

// Non-blocking, so a raise on a full counter and a lower on an empty one both return at once.
WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) ::close(fd_);
}

void WakeSignal::raise() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(fd_, &one, sizeof one);
}

// One read returns the counter and zeroes it, so every raise since the last lower is taken
// together.
void WakeSignal::lower() {
    std::uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(fd_, &count, sizeof count);
}

SocketEvents::SocketEvents(CURLM* multi, WakeSignal& wake) : multi_(multi), wake_(wake), epoll_(::epoll_create1(EPOLL_CLOEXEC)) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = wake_.fd();
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_.fd(), &event);
    if (!multi_) return;
    curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, onSocket);
    curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, onTimer);
    curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

SocketEvents::~SocketEvents() {
    // The multi handle outlives this object and may still report sockets as it closes them.
    if (multi_) {
        curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, nullptr);
        curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, nullptr);
    }
    if (epoll_ >= 0) ::close(epoll_);
}

void SocketEvents::watch(int socket, int what) {
    if (what == CURL_POLL_REMOVE) {
        ::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);  // fails harmlessly once the socket is closed
        return;
    }
    epoll_event event{};
    event.events = (what & CURL_POLL_IN ? EPOLLIN : 0u) | (what & CURL_POLL_OUT ? EPOLLOUT : 0u);
    event.data.fd = socket;
    // MOD comes first, then ADD when the socket is not yet in the set, since libcurl reports both
    // new sockets and changes through this one call.
    if (::epoll_ctl(epoll_, EPOLL_CTL_MOD, socket, &event) != 0 && errno == ENOENT)
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, socket, &event);
}

void SocketEvents::setDue(long milliseconds) {
    if (milliseconds < 0) due_.reset();
    else due_ = Clock::now() + std::chrono::milliseconds(milliseconds);
}

// Example: a time-out due in 2.3 ms waits 3 ms, so it never wakes early. A due point already past
// gives 0, no due point gives -1 (wait until woken), and a far one is cut to 60 s.
int SocketEvents::millisecondsToWait() const {
    if (!due_) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due_ - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 60'000));
}

void SocketEvents::waitAndAct() {
    std::array<epoll_event, 64> ready{};
    // On failure, EINTR for instance, count is -1: no socket is acted on, only a due time-out.
    const int count = ::epoll_wait(epoll_, ready.data(), static_cast<int>(ready.size()), millisecondsToWait());
    int running = 0;
    for (int i = 0; i < count; ++i) {
        const int fd = ready[static_cast<std::size_t>(i)].data.fd;
        if (fd == wake_.fd()) {
            wake_.lower();
            continue;
        }
        curl_multi_socket_action(multi_, fd, curlMaskOf(ready[static_cast<std::size_t>(i)].events), &running);
    }
    if (due_ && *due_ <= Clock::now()) {
        due_.reset();  // libcurl sets the next one while it acts
        curl_multi_socket_action(multi_, CURL_SOCKET_TIMEOUT, 0, &running);
    }
}

}  // namespace platform::net
