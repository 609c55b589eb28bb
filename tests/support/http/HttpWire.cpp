/*
 * Reads HTTP/1.1 requests off a Stream and writes replies back, for the loopback server's
 * connection threads. readRequest grows a caller-owned buffer through receiveMore until the blank
 * line that ends the head, hands the head to parseHead, then waits for as many body bytes as
 * Content-Length names. Bytes left after the request stay in the buffer for the next request on a
 * kept-alive connection. formatReply builds the whole answer as one string, and sendAll writes it
 * out.
 */
#include "support/http/HttpWire.h"

#include <poll.h>
#include <sys/socket.h>

#include <cctype>
#include <charconv>

namespace testsupport::wire {

namespace {

// This limit is checked only while no blank line has been found, so a head is refused once more
// than 64 KiB have gathered without one; bodies declaring more than 16 MiB are refused too.
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 16 * 1024 * 1024;

std::string trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return std::string(text);
}

// Appends what arrives to `buffer`; false on hang-up, error or wake-up.
bool receiveMore(Stream& client, int wakeFd, std::string& buffer) {
    // TLS may already hold decrypted bytes that a poll on the socket would not report, so polling
    // is skipped then; otherwise it waits with no timeout on both the client and the wake pipe.
    if (!client.hasPending()) {
        pollfd fds[2] = {{client.fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) <= 0 || (fds[1].revents & POLLIN)) return false;
    }
    char chunk[16 * 1024];
    const auto received = client.receive(chunk, sizeof chunk);
    if (received <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(received));
    return true;
}

// The head arrives with its final CRLF, so every header line ends in one: for "GET /a?b
// HTTP/1.1\r\nHost: x\r\n" the method is GET, the target /a?b, and Host is x. Lines without a
// colon are skipped.
std::optional<RecordedRequest> parseHead(std::string_view head) {
    RecordedRequest request;
    auto lineEnd = head.find("\r\n");
    const std::string_view requestLine = head.substr(0, lineEnd);
    const auto firstSpace = requestLine.find(' ');
    const auto secondSpace = requestLine.find(' ', firstSpace + 1);
    if (firstSpace == std::string_view::npos || secondSpace == std::string_view::npos) return std::nullopt;
    request.method = std::string(requestLine.substr(0, firstSpace));
    request.target = std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1));

    while (lineEnd != std::string_view::npos) {
        head.remove_prefix(lineEnd + 2);
        lineEnd = head.find("\r\n");
        const auto line = head.substr(0, lineEnd);
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        request.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return request;
}

const char* reasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        case 503: return "Service Unavailable";
        // Any status not listed still gets a reason phrase, so the status line keeps its three
        // parts.
        default: return "Status";
    }
}

}  // namespace

std::optional<RecordedRequest> readRequest(Stream& client, int wakeFd, std::string& buffer) {
    std::size_t headEnd;
    while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
        if (buffer.size() > kMaxHeadBytes || !receiveMore(client, wakeFd, buffer)) return std::nullopt;
    }
    auto request = parseHead(std::string_view(buffer).substr(0, headEnd + 2));
    if (!request) return std::nullopt;

    std::size_t length = 0;
    if (const auto declared = request->header("Content-Length")) {
        const auto [end, error] = std::from_chars(declared->data(), declared->data() + declared->size(), length);
        if (error != std::errc() || length > kMaxBodyBytes) return std::nullopt;
    }
    const auto bodyStart = headEnd + 4;
    while (buffer.size() - bodyStart < length) {
        if (!receiveMore(client, wakeFd, buffer)) return std::nullopt;
    }
    request->body = buffer.substr(bodyStart, length);
    // Only this request's bytes are dropped, so a pipelined next request stays in the buffer.
    buffer.erase(0, bodyStart + length);
    return request;
}

std::string formatReply(const Reply& reply, bool omitBody, bool keepAlive) {
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
    if (!reply.contentType.empty()) out += "Content-Type: " + reply.contentType + "\r\n";
    // This header is written even when the body is omitted for HEAD, so it gives the length of the
    // body a GET would get.
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (!omitBody) out += reply.body;
    return out;
}

void sendAll(Stream& client, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const auto n = client.send(bytes.data() + sent, bytes.size() - sent);
        // A failed or zero-byte send stops here without telling the caller.
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace testsupport::wire
