/*
 * Translates the GError of a failed WebKit load into one of the platform's net error codes, by
 * domain and then by code. A null error, and any domain or code not matched below, give
 * kCannotConnectToHost.
 */
#include "platform/web/webkit/LoadErrors.h"

#include <gio/gio.h>
#include <webkit/webkit.h>

#include "platform/net/Errors.h"

namespace platform::web::webkit {

int loadErrorCode(const GError* error) {
    namespace net = platform::net;
    if (!error) return net::kCannotConnectToHost;
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        switch (error->code) {
            case WEBKIT_NETWORK_ERROR_CANCELLED: return net::kCancelled;
            case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST: return net::kFileDoesNotExist;
            case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: return net::kUnsupportedUrl;
            default: return net::kCannotConnectToHost;
        }
    }
    if (error->domain == WEBKIT_POLICY_ERROR) {
        // A navigation that replaces the one under way interrupts it: a cancellation.
        if (error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) return net::kCancelled;
        if (error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE) return net::kCannotDecodeContent;
        // Any other policy refusal reads as an address the view cannot load.
        return net::kUnsupportedUrl;
    }
    if (error->domain == G_RESOLVER_ERROR) return net::kCannotFindHost;
    // Other I/O codes fall through to the final kCannotConnectToHost.
    if (error->domain == G_IO_ERROR) {
        if (error->code == G_IO_ERROR_TIMED_OUT) return net::kTimedOut;
        if (error->code == G_IO_ERROR_CANCELLED) return net::kCancelled;
        if (error->code == G_IO_ERROR_NETWORK_UNREACHABLE) return net::kNotConnectedToInternet;
    }
    return net::kCannotConnectToHost;
}

}  // namespace platform::web::webkit
