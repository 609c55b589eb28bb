#pragma once
// Loads "file" URLs from the local file system.
#include <cstddef>

#include "platform/net/LoadResult.h"
#include "platform/net/Url.h"

namespace platform::net {

// A 200-like response typed by extension; kFileDoesNotExist when missing.
LoadResult loadFile(const Url& url, std::size_t maxBytes);

}  // namespace platform::net
