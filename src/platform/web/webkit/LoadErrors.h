#pragma once
// WebKit's and GLib's load errors as the platform's error codes.
#include <glib.h>

namespace platform::web::webkit {

int loadErrorCode(const GError* error);

}  // namespace platform::web::webkit
