#pragma once
// Socket-level pieces of the loopback server: reading one request, writing one answer.
#include <optional>
#include <string>

#include "support/http/LoopbackServer.h"

namespace testsupport::wire {

// Reads a request head and its Content-Length body; nullopt when the client
// hangs up, sends something unparsable, or `wakeFd` becomes readable (server stopping).
std::optional<RecordedRequest> readRequest(int client, int wakeFd);

// The full answer: status line, headers (Content-Length, Connection: close) and body.
std::string formatReply(const Reply& reply, bool omitBody);

// Sends everything unless the peer goes away.
void sendAll(int client, const std::string& bytes);

}  // namespace testsupport::wire
