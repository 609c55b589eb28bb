#include "services/TVKUser.h"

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
    if (auto stored = platform::store::Keychain::shared()->read(kDeviceIdService, kDeviceIdAccount)) {
        uuid_ = stored;
        return uuid_;
    }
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
