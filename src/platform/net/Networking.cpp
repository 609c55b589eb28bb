/*
 * Runs libcurl's process-wide set-up once through call_once and registers its cleanup to run at
 * process exit.
 */
#include "platform/net/Networking.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>

namespace platform::net {

void initialiseNetworking() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        std::atexit([] { curl_global_cleanup(); });
    });
}

}  // namespace platform::net
