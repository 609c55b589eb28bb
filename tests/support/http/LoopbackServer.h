#pragma once
// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, for tests. Every
// connection gets its own thread; by default one answer, sent with Connection: close
// and Content-Length; with keep-alive, answers until the client closes. Optionally
// over TLS. Routes match the path without the query; unknown paths get 404.
// Thread-safe; the destructor stops promptly even with stalled connections open.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/http/Stream.h"

namespace testsupport {

enum class Behaviour {
    Normal,
    Stall,    // accept and read, answer only once stallSeconds pass (never when 0), the stalls are released or the server stops
    Garbage,  // send bytes that are not HTTP, then close
    Close,    // close without answering
};

struct Reply {
    using Behaviour = ::testsupport::Behaviour;
    using enum Behaviour;

    int status = 200;
    std::string contentType = "text/html; charset=utf-8";
    std::string body{};
    std::vector<std::pair<std::string, std::string>> headers{};
    Behaviour behaviour = Normal;
    double stallSeconds = 0;
};

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query as sent
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::size_t connection = 0;  // which connection carried it: 1 for the first accepted, and so on

    std::string path() const { return target.substr(0, target.find('?')); }
    // Case-insensitive; the first value of that name.
    std::optional<std::string> header(std::string_view name) const;
};

class LoopbackServer {
public:
    using Reply = ::testsupport::Reply;

    struct Options {
        bool keepAlive = false;
        std::optional<TlsIdentity> tls{};  // https when set
    };

    LoopbackServer() : LoopbackServer(Options{}) {}
    explicit LoopbackServer(Options options);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string baseUrl() const;                  // "http://127.0.0.1:PORT" (https with TLS)
    std::string url(std::string_view path) const;  // baseUrl() + path

    void route(std::string path, Reply reply);
    // Requests for `path` take the replies in turn; the last one stays for the rest.
    void routeInTurn(std::string path, std::vector<Reply> replies);
    void setDefault(Reply reply);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount(std::string_view path) const;
    // Connections accepted so far.
    std::size_t connectionCount() const { return connections_accepted_.load(); }
    // True once at least `count` requests have arrived.
    bool waitForRequests(std::size_t count, double timeoutSeconds) const;
    // True once a request for `path` (without the query) has arrived.
    bool waitForRequest(std::string_view path, double timeoutSeconds) const;
    // Every request stalled so far is answered now (within 200 ms); later ones stall as routed.
    void releaseStalls() { ++releases_; }

private:
    void acceptLoop();
    void serve(int client, std::size_t connection);
    // Answers one request; false when the connection must end.
    bool answer(Stream& stream, std::string& buffer, std::size_t connection);
    Reply replyFor(const RecordedRequest& request);
    // Waits until `seconds` pass or the stalls are released (true; < 0: no limit), the server
    // stops or the client hangs up.
    bool stall(Stream& client, double seconds) const;

    int listener_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    int port_ = 0;
    const bool keepAlive_;
    std::unique_ptr<TlsContext> tls_;
    std::atomic<std::size_t> connections_accepted_{0};
    std::atomic<std::size_t> releases_{0};
    std::thread acceptor_;

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::map<std::string, Reply, std::less<>> routes_;
    std::map<std::string, std::vector<Reply>, std::less<>> turns_;  // replies not given yet, next first
    std::optional<Reply> default_;
    std::vector<RecordedRequest> requests_;
    std::vector<std::thread> connections_;
};

}  // namespace testsupport
