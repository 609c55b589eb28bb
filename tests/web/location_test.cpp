// "requestLocation": the first fix, reverse geocoded, answered once per process.
#include "support/TestDevice.h"

#include "platform/device/LocationService.h"
#include "web/LocationAnswer.h"
#include "web/PercentCoding.h"

namespace {

using platform::device::GeocodeError;
using platform::device::Location;
using platform::device::LocationService;
using platform::device::Placemark;
using platform::device::ReverseGeocoder;
using platform::device::UserLocation;
using testsupport::TestDevice;

// Every test starts on the home page reached through launchToHome.
class LocationTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        home = launchToHome();
        ASSERT_TRUE(home);
    }

    // Delivers one user location to the running services. The tests compare the returned count
    // with how many services they expect to take the report: 1 for the first report, 0 once the
    // service has stopped.
    static std::size_t fix(double latitude, double longitude) {
        return LocationService::reportLocation(UserLocation{Location{{latitude, longitude}}});
    }
    // Answers the pending reverse geocoding with one placemark whose "Name" is the given text and
    // no error. The tests assert the result to check that a request was waiting.
    static bool geocodeName(const std::string& name) { return ReverseGeocoder::answer({Placemark{{{"Name", name}}}}, std::nullopt); }
    // Every getusrelocation argument the page received, percent-decoded.
    static std::vector<std::string> answers(QLBWebViewController& page) {
        // The argument sits between this head and the closing "')". The substr therefore drops the
        // head and the last two characters: "javascript:getusrelocation('X')" yields X.
        const std::string head = "javascript:getusrelocation('";
        std::vector<std::string> found;
        for (const auto& script : page.webView()->evaluatedScripts())
            if (script.starts_with(head) && script.ends_with("')"))
                found.push_back(*web::decodeFromPercentEscapeString(script.substr(head.size(), script.size() - head.size() - 2)));
        return found;
    }

    std::shared_ptr<QLBWebViewController> home;
};

// One request starts a service. The first location report sets gbLocationDone, stops the service,
// logs the coordinates at six decimals and starts one geocoding. The answer reports 28.228235 and
// 113.012344, which differ from the logged digits, under the key spelled "longtitude".
TEST_F(LocationTest, FirstFixIsNarrowedGeocodedAndAnsweredOnce) {
    bridge(home, "qlbcallback://requestLocation");
    ASSERT_TRUE(home->locService);
    EXPECT_TRUE(home->locService->running());
    EXPECT_EQ(fix(28.2282345, 113.0123456), 1u);
    EXPECT_TRUE(gbLocationDone);
    EXPECT_FALSE(home->locService->running());
    EXPECT_TRUE(logged("didUpdateUserLocation lat 28.228234,long 113.012346"));
    ASSERT_EQ(ReverseGeocoder::pendingCount(), 1u);
    ASSERT_TRUE(geocodeName("长沙市岳麓区"));

    const auto scripts = home->webView()->evaluatedScripts();
    EXPECT_EQ(scripts.back(), "javascript:getusrelocation('%7B%22latitude%22:%2228.228235%22,%22longtitude%22:%22113.012344%22,"
                              "%22addr%22:%22%E9%95%BF%E6%B2%99%E5%B8%82%E5%B2%B3%E9%BA%93%E5%8C%BA%22%7D')");

    // A second request, from this page or another, starts nothing and answers nothing.
    bridge(home, "qlbcallback://requestLocation");
    bridge(home, "qlbcallback://newopen?url=" + site("/page/other.html"));
    idle();
    const auto other = tabPage(2);
    bridge(other, "qlbcallback://requestLocation");
    EXPECT_EQ(other->locService, nullptr);
    EXPECT_EQ(LocationService::runningCount(), 0u);
    EXPECT_EQ(answers(*home).size(), 1u);
}

// Each case clears gbLocationDone so a new request is served. The raw script is checked as well as
// the decoded JSON: an apostrophe in the place name must not appear unescaped, so the first
// apostrophe after the opening one is the closing one at size()-2. A placemark with no Name gives
// "(null)".
TEST_F(LocationTest, HemispheresAndUnusualNamesKeepTheAnswerWhole) {
    const struct {
        const char* name;
        double latitude, longitude;
        std::optional<std::string> placeName;
        std::string json;
    } cases[] = {
        {"west and south", -33.5, -0.5, "Rua 'A'", R"j({"latitude":"-33.500000","longtitude":"-0.500000","addr":"Rua 'A'"})j"},
        {"quote, backslash, line separator", 1, 2, "a\"b\\c\u2028d",
         R"j({"latitude":"1.000000","longtitude":"2.000000","addr":"a\"b\\c\u2028d"})j"},
        {"no Name", 0, 0, std::nullopt, R"j({"latitude":"0.000000","longtitude":"0.000000","addr":"(null)"})j"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gbLocationDone = false;
        bridge(home, "qlbcallback://requestLocation");
        fix(c.latitude, c.longitude);
        ASSERT_TRUE(c.placeName ? geocodeName(*c.placeName) : ReverseGeocoder::answer({Placemark{}}, std::nullopt));
        const auto script = home->webView()->evaluatedScripts().back();
        EXPECT_EQ(script.find('\'', 29), script.size() - 2) << "the only apostrophe after the opening one closes the argument";
        EXPECT_EQ(answers(*home).back(), c.json);
    }
}

// The second request releases the first service, which the expired weak_ptr shows. One service
// takes the first report and then stops, so the second report reaches none. One geocoding answer
// is accepted, and a second finds nothing waiting.
TEST_F(LocationTest, ASecondRequestReplacesTheFirstServiceAndThePageIsAnsweredOnce) {
    bridge(home, "qlbcallback://requestLocation");
    const std::weak_ptr<LocationService> first = home->locService;
    bridge(home, "qlbcallback://requestLocation");
    EXPECT_TRUE(first.expired()) << "the replaced service ends";
    EXPECT_EQ(fix(10, 20), 1u);
    EXPECT_EQ(fix(11, 21), 0u) << "the service stopped at the first fix";
    ASSERT_TRUE(geocodeName("x"));
    EXPECT_FALSE(ReverseGeocoder::answer({}, std::nullopt));
    EXPECT_EQ(answers(*home).size(), 1u);
}

// A report with no user location and one whose location is empty each reach the service but
// neither ends the request. After a real report, a geocoding error ends it without an answer. The
// further request leaves nothing pending.
TEST_F(LocationTest, FixesWithoutLocationAreIgnoredAndAFailedGeocodingEndsTheMatter) {
    bridge(home, "qlbcallback://requestLocation");
    EXPECT_EQ(LocationService::reportLocation(std::nullopt), 1u);
    EXPECT_EQ(LocationService::reportLocation(UserLocation{}), 1u);
    EXPECT_FALSE(gbLocationDone);
    EXPECT_TRUE(home->locService->running());
    fix(1, 1);
    ASSERT_TRUE(ReverseGeocoder::answer({}, GeocodeError{8, "failed"}));
    bridge(home, "qlbcallback://requestLocation");
    EXPECT_EQ(ReverseGeocoder::pendingCount(), 0u);
    EXPECT_TRUE(answers(*home).empty());
}

// Two pages run a service each. The first location report stops both, and the other page's service
// is no longer running. Before the geocoder answers, the home page moves to a host outside the
// allow-list, so its answer is dropped and logged.
TEST_F(LocationTest, ALateServiceIsStoppedAndAnUntrustedPageGetsNoAnswer) {
    bridge(home, "qlbcallback://requestLocation");
    bridge(home, "qlbcallback://newopen?url=" + site("/page/other.html"));
    idle();
    const auto other = tabPage(2);
    bridge(other, "qlbcallback://requestLocation");
    EXPECT_EQ(LocationService::runningCount(), 2u);
    // The home page's service reports first; the other page's report then comes too late.
    fix(5, 6);
    EXPECT_EQ(LocationService::runningCount(), 0u);
    EXPECT_FALSE(other->locService->running());

    // The home page moves to a host outside the allow-list before the geocoder answers.
    home->webView()->navigate(siteOnLocalhost("/page/elsewhere.html"), platform::web::NavigationType::Other);
    idle();
    ASSERT_TRUE(geocodeName("x"));
    EXPECT_TRUE(answers(*home).empty());
    EXPECT_TRUE(logged("getusrelocation dropped: the page is no longer trusted"));
}

}  // namespace
