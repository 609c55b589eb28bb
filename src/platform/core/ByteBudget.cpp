/*
 * Counts held bytes under one mutex; a Hold's destructor calls giveBack, which wakes every waiting
 * take to test its amount again.
 */
#include "platform/core/ByteBudget.h"

namespace platform {

std::unique_ptr<ByteBudget::Hold> ByteBudget::take(std::size_t bytes) {
    std::unique_lock lock(mutex_);
    // With cap 100 and 60 held, taking 50 waits; taking 500 goes ahead once held reaches zero.
    freed_.wait(lock, [&] { return held_ == 0 || held_ + bytes <= cap_; });
    held_ += bytes;
    return std::make_unique<Hold>(*this, bytes);
}

std::size_t ByteBudget::held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

void ByteBudget::giveBack(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        held_ -= bytes;
    }
    freed_.notify_all();
}

}  // namespace platform
