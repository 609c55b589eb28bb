// The engine's entry point when it is built as a module the program loads only
// when a run asks for the engine.
#include <string>

#include "platform/web/webkit/WebKitRuntime.h"

extern "C" __attribute__((visibility("default"))) bool pandori_install_webkit_engine(std::string* error) {
    return platform::web::webkit::installWebKitEngine(*error);
}
