#pragma once
// What the simulations keep of a key or secret: whether one was given and its
// length, never the value, so nothing can log or show it in clear.
#include <cstddef>
#include <string>
#include <string_view>

namespace platform::social {

struct SecretMark {
    bool set = false;
    std::size_t length = 0;

    static SecretMark of(std::string_view secret) { return {!secret.empty(), secret.size()}; }
    // "set (32 chars)" or "not set".
    std::string text() const { return set ? "set (" + std::to_string(length) + " chars)" : "not set"; }
};

}  // namespace platform::social
