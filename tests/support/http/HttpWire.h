#pragma once
// Socket-level pieces of the loopback server: reading one request, writing one answer.
#include <optional>
#include <string>

#include "support/http/LoopbackServer.h"
#include "support/http/Stream.h"

namespace testsupport::wire {

// Reads a request head and its Content-Length body; nullopt when the client
// hangs up, sends something unparsable, or `wakeFd` becomes readable (server stopping).
// `buffer` keeps bytes that arrived past the request for the next one on the connection.
std::optional<RecordedRequest> readRequest(Stream& client, int wakeFd, std::string& buffer);

// The full answer: status line, headers (Content-Length, Connection) and body.
std::string formatReply(const Reply& reply, bool omitBody, bool keepAlive);

// Sends everything unless the peer goes away.
void sendAll(Stream& client, const std::string& bytes);

}  // namespace testsupport::wire
