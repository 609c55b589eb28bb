#pragma once
// Process-wide set-up of the HTTP library and its TLS library, for code that calls
// libcurl itself (the loading system's connection pool holds a set-up of its own).
namespace platform::net {

// Sets libcurl up for the process. Call it on the main thread before any other thread
// may load, so the TLS library's process state belongs to the main thread; later calls
// do nothing. Everything is released again at exit.
void initialiseNetworking();

}  // namespace platform::net
