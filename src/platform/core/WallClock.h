#pragma once
// Calendar time: seconds since 1970-01-01 UTC. Dates kept by the app (expiry
// dates) compare against it; tests fix it so "now" is exact.
#include <functional>

namespace platform {

double wallNow();
// Replaces the source of wallNow(); an empty function restores the system clock.
void setWallClock(std::function<double()> clock);

}  // namespace platform
