// "requestLocation": the location service's first fix, reverse geocoded and
// answered to the page through "getusrelocation", once per process.
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "web/LocationAnswer.h"
#include "web/QLBWebViewController.h"

namespace device = platform::device;

void QLBWebViewController::GetLocationInfo() {
    // Once any page has had a fix, later requests do nothing for the rest of the process.
    if (gbLocationDone) return;
    // A service this page started earlier is replaced, and so stops.
    locService = device::LocationService::create();
    ++locServicesMade;
    // The delegate is set before start, so no update arrives without a receiver.
    locService->setDelegate(self());
    locService->start();
}

void QLBWebViewController::didUpdateUserLocation(device::LocationService& service, const device::UserLocation* userLocation) {
    if (gbLocationDone) {
        // A late service has nothing left to report.
        service.stop();
        return;
    }
    // An update without a location is ignored, and the service keeps running.
    if (!userLocation || !userLocation->location) return;
    // The flag is set before the reverse geocode, so a failed geocode is not retried.
    gbLocationDone = true;
    if (locService) locService->stop();
    const device::Location location = *userLocation->location;
    const double latitude = location.coordinate.latitude;
    const double longitude = location.coordinate.longitude;
    platform::log("didUpdateUserLocation lat " + platform::formatDouble(latitude) + ",long " + platform::formatDouble(longitude));
    // The coordinates reach the page as float values.
    const auto narrowLatitude = static_cast<float>(latitude);
    const auto narrowLongitude = static_cast<float>(longitude);
    device::ReverseGeocoder::reverseGeocodeLocation(
        location, [page = self(), narrowLatitude, narrowLongitude](const std::vector<device::Placemark>& placemarks,
                                                                    const std::optional<device::GeocodeError>& error) {
            // On an error or an empty placemark list, the page gets no answer.
            if (error || placemarks.empty()) return;
            const auto& address = placemarks.front().addressDictionary;
            const auto found = address.find("Name");
            const platform::OptString name = found == address.end() ? std::nullopt : platform::OptString(found->second);
            // Trust is checked when the answer arrives, because the page may have navigated during
            // the geocode; the closure keeps the page alive until then.
            if (!page->showsTrustedDocument()) {
                platform::log("getusrelocation dropped: the page is no longer trusted");
                return;
            }
            page->webView()->stringByEvaluatingJavaScript(web::getusrelocationScript(narrowLatitude, narrowLongitude, name));
        });
}
