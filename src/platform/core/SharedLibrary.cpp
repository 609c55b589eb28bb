#include "platform/core/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

// Local: the library's names stay out of the way of everything else loaded.
SharedLibrary::SharedLibrary(const std::string& soname) : handle_(::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? ::dlsym(handle_, name) : nullptr; }

}  // namespace platform
