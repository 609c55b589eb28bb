#include "support/http/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <stdexcept>

#include "support/http/HttpWire.h"

namespace testsupport {

namespace {

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Each byte goes through unsigned char before tolower, since a negative char is outside
    // tolower's range.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// sizeof counts the terminating NUL, which answer drops before sending.
constexpr char kGarbage[] = "\x01\x02 this is not HTTP \xff\xfe\r\n\r\n";

Reply notFound() { return Reply{404, "text/plain", "not found", {}, Behaviour::Normal, 0}; }

}  // namespace

// Returns the first header whose name matches, since headers keep the order in which they arrived.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (equalsIgnoreCase(key, name)) return value;
    }
    return std::nullopt;
}

LoopbackServer::LoopbackServer(Options options)
    : keepAlive_(options.keepAlive), tls_(options.tls ? std::make_unique<TlsContext>(*options.tls) : nullptr) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("loopback server: pipe failed");
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];

    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back into port_.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    // The acceptor thread is started last, once the listener and port_ are ready, because
    // acceptLoop uses both.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackServer::~LoopbackServer() {
    // The wake pipe is never drained, so every poll on it returns from now on.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakeWrite_, &byte, 1);
    // The acceptor is joined before the connection list is taken, so no thread can be added after
    // the swap.
    acceptor_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(mutex_);
        connections.swap(connections_);
    }
    for (auto& connection : connections) connection.join();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

std::string LoopbackServer::baseUrl() const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

std::string LoopbackServer::url(std::string_view path) const { return baseUrl() + std::string(path); }

void LoopbackServer::route(std::string path, Reply reply) {
    std::lock_guard lock(mutex_);
    // A plain route also drops any queue left by routeInTurn for the same path.
    turns_.erase(path);
    routes_[std::move(path)] = std::move(reply);
}

void LoopbackServer::routeInTurn(std::string path, std::vector<Reply> replies) {
    if (replies.empty()) return;
    std::lock_guard lock(mutex_);
    // With replies A, B, C the route becomes C and the queue holds B, A with A at the back, so
    // requests get A, then B, then C from then on.
    routes_[path] = replies.back();
    replies.pop_back();
    std::reverse(replies.begin(), replies.end());
    turns_[std::move(path)] = std::move(replies);
}

void LoopbackServer::setDefault(Reply reply) {
    std::lock_guard lock(mutex_);
    default_ = std::move(reply);
}

std::vector<RecordedRequest> LoopbackServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t LoopbackServer::requestCount(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(requests_.begin(), requests_.end(), [&](const auto& request) { return request.path() == path; }));
}

bool LoopbackServer::waitForRequests(std::size_t count, double timeoutSeconds) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                             [&] { return requests_.size() >= count; });
}

bool LoopbackServer::waitForRequest(std::string_view path, double timeoutSeconds) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] {
        return std::any_of(requests_.begin(), requests_.end(), [&](const RecordedRequest& request) { return request.path() == path; });
    });
}

void LoopbackServer::acceptLoop() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // A failed poll, such as one interrupted by a signal, is retried.
        if (::poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents & POLLIN) return;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Connections are numbered from 1 in the order they are accepted, and this number is what
        // RecordedRequest::connection holds.
        const std::size_t connection = ++connections_accepted_;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, client, connection] {
            // The stream made in serve is destroyed when serve returns, which is before the socket
            // closes, so a TLS shutdown can still reach the client.
            serve(client, connection);
            ::close(client);
        });
    }
}

Reply LoopbackServer::replyFor(const RecordedRequest& request) {
    std::lock_guard lock(mutex_);
    // An in-turn queue wins while it holds replies; once it is empty, the path falls back to its
    // route, then to the default, then to 404.
    if (const auto turn = turns_.find(request.path()); turn != turns_.end() && !turn->second.empty()) {
        Reply reply = std::move(turn->second.back());
        turn->second.pop_back();
        return reply;
    }
    if (const auto found = routes_.find(request.path()); found != routes_.end()) return found->second;
    return default_.value_or(notFound());
}

void LoopbackServer::serve(int client, std::size_t connection) {
    // A client that hung up makes a TLS write fail, never end the test.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const auto stream = tls_ ? tls_->accept(client) : plainStream(client);
    if (!stream) return;
    std::string buffer;
    while (answer(*stream, buffer, connection)) {
    }
}

bool LoopbackServer::answer(Stream& stream, std::string& buffer, std::size_t connection) {
    auto request = wire::readRequest(stream, wakeRead_, buffer);
    if (!request) return false;
    request->connection = connection;
    const Reply reply = replyFor(*request);
    const bool head = request->method == "HEAD";
    const auto connectionHeader = request->header("Connection");
    // Keep-alive needs both the server option and the absence of Connection: close from the
    // client.
    const bool keepAlive = keepAlive_ && !(connectionHeader && equalsIgnoreCase(*connectionHeader, "close"));
    {
        // The request is recorded before any stall or reply, so waitForRequest returns even while
        // the answer is still held back.
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(*request));
    }
    arrived_.notify_all();

    switch (reply.behaviour) {
        case Behaviour::Close:
            return false;
        case Behaviour::Garbage:
            wire::sendAll(stream, std::string(kGarbage, sizeof kGarbage - 1));
            return false;
        case Behaviour::Stall:
            // A stallSeconds of 0 becomes no limit. After a timeout or a release the normal answer
            // follows, but a stop or hang-up ends the connection with no answer.
            if (!stall(stream, reply.stallSeconds > 0 ? reply.stallSeconds : -1)) return false;
            [[fallthrough]];
        case Behaviour::Normal:
            wire::sendAll(stream, wire::formatReply(reply, head, keepAlive));
            // Closing the write side marks the end of the answer for the client; the socket itself
            // is closed by the connection thread.
            if (!keepAlive) ::shutdown(stream.fd(), SHUT_WR);
            return keepAlive;
    }
    return false;
}

bool LoopbackServer::stall(Stream& client, double seconds) const {
    using Clock = std::chrono::steady_clock;
    // No limit is a deadline of ten million seconds, not a separate case.
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds < 0 ? 1e7 : seconds);
    // Only a releaseStalls call made after this snapshot ends the stall, and stalls that start
    // later take a new snapshot.
    const auto released = releases_.load();
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || releases_.load() != released) return true;
        pollfd fds[2] = {{client.fd(), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        // Waiting in slices of at most 200 ms lets a release be noticed without a wake-up of its
        // own.
        if (::poll(fds, 2, static_cast<int>(std::min<long long>(left, 200))) < 0) return false;
        if (fds[1].revents & POLLIN) return false;
        // Data the client sends meanwhile is read and dropped, so the poll does not keep returning
        // at once.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char ignored[512];
            if (client.receive(ignored, sizeof ignored) <= 0) return false;  // the client gave up
        }
    }
}

}  // namespace testsupport
