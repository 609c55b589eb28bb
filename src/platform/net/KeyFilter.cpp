#include "platform/net/KeyFilter.h"

#include <functional>

namespace platform::net {

KeyFilter::KeyFilter() : counts_(std::make_unique<std::atomic<std::uint32_t>[]>(kSlots)) {}

std::atomic<std::uint32_t>& KeyFilter::slot(std::string_view key) const {
    return counts_[std::hash<std::string_view>{}(key) & (kSlots - 1)];
}

}  // namespace platform::net
