#pragma once
// The user object: keeps the device identifier, a UUID made once and kept in
// the keychain. (The QQ log-in it also carries is built elsewhere.)
#include <memory>
#include <optional>
#include <string>

inline const std::string kDeviceIdService = "com.quellbright.quellbright2";
inline const std::string kDeviceIdAccount = "user";

class TVKUser {
public:
    static std::shared_ptr<TVKUser> sharedUser();
    static void resetShared();

    // The cached identifier, else the keychain's, else a new one written there.
    // None only when no UUID can be made.
    std::optional<std::string> getUUID();
    // A new identifier replaces the keychain item and the cached value.
    std::optional<std::string> resetUUID();

private:
    std::optional<std::string> makeAndStore();
    std::optional<std::string> uuid_;
};
