#pragma once
// A system library opened when it is first needed, not when the program starts: a
// library the start-up path never calls then costs the start-up nothing. It stays
// loaded for the rest of the process.
#include <string>

#define PANDORI_STRINGIFY_EXPANDED(x) #x
// The name a declaration really has, after the library's headers renamed it.
#define PANDORI_STRINGIFY(x) PANDORI_STRINGIFY_EXPANDED(x)

namespace platform {

class SharedLibrary {
public:
    explicit SharedLibrary(const std::string& soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Points `call` at the library's `name`, typed as the headers declare it; false
    // (and `call` null) when it is missing.
    template <typename Function>
    bool bind(Function*& call, const char* name) const {
        call = reinterpret_cast<Function*>(symbol(name));
        return call != nullptr;
    }

private:
    // Null when the library did not open or has no such symbol.
    void* symbol(const char* name) const;

    void* const handle_;
};

}  // namespace platform
