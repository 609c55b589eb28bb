/*
 * Simulates the platform location service and reverse geocoder with process-wide registries that
 * are used from the main thread. Started services sit in a list of weak pointers. reportLocation
 * snapshots that list and passes the record to each service's delegate. Geocoding requests wait in
 * a bounded first-in, first-out queue that answer() pops one at a time, and a separate bounded
 * history keeps every location asked about. Services must be made through create() so that
 * weak_from_this and shared_from_this work, and reset() clears the service list and both geocoder
 * stores.
 */
#include "platform/device/LocationService.h"

#include <algorithm>
#include <mutex>

#include "platform/core/KeepLatest.h"
#include "platform/core/Log.h"

namespace platform::device {

namespace {

// Main thread only, like the app's use of the services.
std::vector<std::weak_ptr<LocationService>>& runningServices() {
    static std::vector<std::weak_ptr<LocationService>> services;
    return services;
}

struct PendingGeocode {
    Location location;
    ReverseGeocoder::Completion completion;
};

// Bounded: the oldest request is dropped unanswered when too many wait.
constexpr std::size_t kMaxPendingGeocodes = 64;

std::deque<PendingGeocode>& pendingGeocodes() {
    static std::deque<PendingGeocode> pending;
    return pending;
}

std::deque<Location>& askedLocationsKept() {
    static std::deque<Location> asked;
    return asked;
}

// Removes this service's entry and, in the same pass, any entry whose service is already gone.
void forget(const LocationService* service) {
    std::erase_if(runningServices(), [service](const std::weak_ptr<LocationService>& weak) {
        auto locked = weak.lock();
        return !locked || locked.get() == service;
    });
}

}  // namespace

std::shared_ptr<LocationService> LocationService::create() { return std::shared_ptr<LocationService>(new LocationService()); }

// While the destructor runs, the object's weak pointers have already expired, so pruning expired
// entries also removes this one; the delegate is not told.
LocationService::~LocationService() {
    std::erase_if(runningServices(), [](const std::weak_ptr<LocationService>& weak) { return weak.expired(); });
}

void LocationService::start() {
    if (running_) return;
    running_ = true;
    // Needs ownership by the shared_ptr from create(); the running_ guard keeps a single entry per
    // service even when start is called twice.
    runningServices().push_back(weak_from_this());
}

void LocationService::stop() {
    if (!running_) return;
    running_ = false;
    forget(this);
    if (auto delegate = delegate_.lock()) delegate->didStopLocatingUser(*this);
}

std::size_t LocationService::reportLocation(const std::optional<UserLocation>& userLocation) {
    // Every entry is locked first, so each service stays alive for the whole loop even if a
    // delegate releases it; the count returned includes services that an earlier delegate stopped
    // during the loop.
    std::vector<std::shared_ptr<LocationService>> told;
    for (const auto& weak : runningServices())
        if (auto service = weak.lock()) told.push_back(service);
    // An earlier report may have stopped a later service.
    for (const auto& service : told) service->report(userLocation);
    return told.size();
}

bool LocationService::report(const std::optional<UserLocation>& userLocation) {
    if (!running_) return false;
    auto keep = shared_from_this();  // the delegate may drop its service
    if (auto delegate = delegate_.lock()) delegate->didUpdateUserLocation(*this, userLocation ? &*userLocation : nullptr);
    return true;
}

std::size_t LocationService::runningCount() {
    return static_cast<std::size_t>(std::count_if(runningServices().begin(), runningServices().end(),
                                                  [](const std::weak_ptr<LocationService>& weak) { return !weak.expired(); }));
}

void LocationService::reset() {
    runningServices().clear();
    ReverseGeocoder::reset();
}

void ReverseGeocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
    auto& pending = pendingGeocodes();
    // With 64 requests waiting, a 65th evicts the oldest, whose completion then never runs.
    if (pending.size() >= kMaxPendingGeocodes) {
        pending.pop_front();
        platform::log("geocoder: oldest request dropped");
    }
    pending.push_back({location, std::move(completion)});
    // The history is trimmed through keepLatest to the last kKeptAskedLocations entries and is not
    // shortened by answer.
    keepLatest(askedLocationsKept(), location, kKeptAskedLocations);
}

bool ReverseGeocoder::answer(std::vector<Placemark> placemarks, std::optional<GeocodeError> error) {
    auto& pending = pendingGeocodes();
    if (pending.empty()) return false;
    // The request leaves the queue before its completion runs, so a completion that queues or
    // answers another request sees the queue already advanced.
    auto request = std::move(pending.front());
    pending.pop_front();
    if (request.completion) request.completion(placemarks, error);
    return true;
}

std::size_t ReverseGeocoder::pendingCount() { return pendingGeocodes().size(); }

std::vector<Location> ReverseGeocoder::pendingLocations() {
    std::vector<Location> locations;
    for (const auto& request : pendingGeocodes()) locations.push_back(request.location);
    return locations;
}

std::vector<Location> ReverseGeocoder::askedLocations() {
    return {askedLocationsKept().begin(), askedLocationsKept().end()};
}

void ReverseGeocoder::reset() {
    pendingGeocodes().clear();
    askedLocationsKept().clear();
}

}  // namespace platform::device
