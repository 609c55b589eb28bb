/*
 * WallClock calls the replacement clock when one is set and system time otherwise; setWallClock
 * swaps it under a lock.
 */
#include "platform/core/WallClock.h"

#include <chrono>

#include "platform/core/ProcessWide.h"

namespace platform {

namespace {
ProcessWide<std::function<double()>> gClock;

double systemNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

double wallNow() {
    const auto clock = gClock.get();
    return clock ? clock() : systemNow();
}

void setWallClock(std::function<double()> clock) { gClock.set(std::move(clock)); }

}  // namespace platform
