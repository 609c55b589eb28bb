#pragma once
// The location service and the reverse geocoder. Both are simulations: the
// driver reports a fix to every running service and answers geocoding
// requests, oldest first. Reports reach the app on the main thread.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::device {

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
};

struct Location {
    Coordinate coordinate;
};

// What the service reports: the user's location record, which may hold no location.
struct UserLocation {
    std::optional<Location> location;
};

class LocationService;

class LocationServiceDelegate {
public:
    virtual ~LocationServiceDelegate() = default;
    // `userLocation` is null when the service reports without a record.
    virtual void didUpdateUserLocation(LocationService&, const UserLocation* userLocation) = 0;
    virtual void didStopLocatingUser(LocationService&) {}
};

class LocationService : public std::enable_shared_from_this<LocationService> {
public:
    static std::shared_ptr<LocationService> create();
    // A service that goes away stops.
    ~LocationService();
    LocationService(const LocationService&) = delete;
    LocationService& operator=(const LocationService&) = delete;

    // The delegate is not owned.
    void setDelegate(std::weak_ptr<LocationServiceDelegate> delegate) { delegate_ = std::move(delegate); }
    void start();
    // Stops and reports that it stopped.
    void stop();
    bool running() const { return running_; }

    // Driver face: every running service reports this record (none: no record).
    // Returns how many services were told.
    static std::size_t reportLocation(const std::optional<UserLocation>& userLocation);
    // Driver face: this service alone reports; false when it is not running.
    bool report(const std::optional<UserLocation>& userLocation);
    static std::size_t runningCount();
    static void reset();

private:
    LocationService() = default;
    std::weak_ptr<LocationServiceDelegate> delegate_;
    bool running_ = false;
};

struct Placemark {
    std::map<std::string, std::string> addressDictionary;
};

struct GeocodeError {
    int code = 0;
    std::string description;
};

class ReverseGeocoder {
public:
    using Completion = std::function<void(const std::vector<Placemark>& placemarks, const std::optional<GeocodeError>& error)>;

    // Queues the request; the completion runs on the main thread when the driver answers.
    static void reverseGeocodeLocation(const Location& location, Completion completion);

    // Driver face: answers the oldest pending request; false when none is pending.
    static bool answer(std::vector<Placemark> placemarks, std::optional<GeocodeError> error);
    static std::size_t pendingCount();
    // The locations asked about, oldest first.
    static std::vector<Location> pendingLocations();
    // Every location asked about since the start, answered or not, oldest
    // first: the last kKeptAskedLocations.
    static constexpr std::size_t kKeptAskedLocations = 64;
    static std::vector<Location> askedLocations();
    static void reset();
};

}  // namespace platform::device
