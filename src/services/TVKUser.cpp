#include "services/TVKUser.h"

#include "platform/core/Log.h"
#include "platform/store/Keychain.h"
#include "platform/store/Uuid.h"

namespace {
std::shared_ptr<TVKUser> gUser;
}

std::shared_ptr<TVKUser> TVKUser::sharedUser() {
    if (!gUser) gUser = std::make_shared<TVKUser>();
    return gUser;
}

void TVKUser::resetShared() { gUser.reset(); }

std::optional<std::string> TVKUser::getUUID() {
    if (uuid_) return uuid_;
    // Missing, empty, non-UTF-8 and unreadable items all read as none.
    auto stored = platform::store::Keychain::shared()->read(kDeviceIdService, kDeviceIdAccount);
    if (stored && platform::store::isUuidText(*stored)) {
        uuid_ = stored;
        return uuid_;
    }
    // Anything else would break every page request's user agent: it counts as absent too.
    if (stored) platform::log("device identifier in the keychain is no UUID (" + std::to_string(stored->size()) +
                              " bytes); a new one replaces it");
    return makeAndStore();
}

std::optional<std::string> TVKUser::resetUUID() { return makeAndStore(); }

std::optional<std::string> TVKUser::makeAndStore() {
    auto fresh = platform::store::createUuidString();
    if (!fresh) return std::nullopt;
    // A failed write is not noticed: the value still serves this process.
    platform::store::Keychain::shared()->write(*fresh, kDeviceIdService, kDeviceIdAccount);
    uuid_ = fresh;
    return uuid_;
}
