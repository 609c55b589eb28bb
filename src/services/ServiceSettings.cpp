/*
 * Holds one process-wide settings value, built from the defaults on first use and replaced
 * wholesale by each set.
 */
#include "services/ServiceSettings.h"

namespace services {

namespace {
ServiceSettings& current() {
    static ServiceSettings value;
    return value;
}
}  // namespace

const ServiceSettings& serviceSettings() { return current(); }

void setServiceSettings(ServiceSettings settings) { current() = std::move(settings); }

}  // namespace services
