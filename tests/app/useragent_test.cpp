// Start-up: the user agent's tail from the source id and the device identifier,
// and the "UserAgent" default that is registered, never stored.
#include "support/TestDevice.h"

#include <fstream>

#include "app/Globals.h"
#include "platform/device/DeviceInfo.h"
#include "platform/store/UserDefaults.h"
#include "services/SystemVersion.h"
#include "platform/web/DeterministicEngine.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TestDevice;

// Fixture that can launch on a private copy of the resources and read the agent sent with page
// requests.
class UserAgentTest : public TestDevice {
protected:
    // Starts the client on a copy of the resources whose "sourceid.dat" holds
    // `sourceId`, or has none at all.
    void launchWithSourceId(const std::optional<std::string>& sourceId) {
        // Copying the resources beside the data folder means editing sourceid.dat never touches
        // the shared resources.
        const fs::path resources = dataDir().parent_path() / "resources";
        fs::copy(PANDORI_RESOURCES_DIR, resources, fs::copy_options::recursive);
        // Removed first, so the nullopt case really has no file; removing a file that is absent is
        // not an error.
        fs::remove(resources / "sourceid.dat");
        // Binary mode writes the bytes unchanged, carriage returns included.
        if (sourceId) std::ofstream(resources / "sourceid.dat", std::ios::binary) << *sourceId;
        app::LaunchConfig config;
        config.settingsFile = resources / "settings.json";
        config.resourcesDir = resources;
        config.dataDir = dataDir();
        config.site = server_->baseUrl();
        config.modelName = "iPhone Simulator";
        config.manualClock = true;
        std::string error;
        // On failure the launch returns an empty process and fills error, which the assertion
        // prints.
        process_ = app::ClientProcess::launch(config, error);
        ASSERT_TRUE(process_) << error;
        idle();
    }

    static std::string expectedAgent(const std::string& sourceId) {
        return platform::web::DeterministicEngine::baseUserAgent() + ";qlb-iphone;{mac:" + gStrToken + "};{token:" + gStrToken +
               "};{extendID:" + sourceId + "}";
    }

    // The activation's two background fetches are no page requests.
    static bool isPageRequest(const testsupport::RecordedRequest& request) {
        // Only these two paths are excluded; every other request counts as a page request.
        return request.path() != "/update/iphone.xml" && request.path() != "/iphone/domain.txt";
    }
    // Scans from the newest request, so the result is the agent of the most recent page request.
    std::string lastPageAgent() const {
        const auto requests = server_->requests();
        for (auto it = requests.rbegin(); it != requests.rend(); ++it)
            if (isPageRequest(*it)) return it->header("User-Agent").value_or("");
        return "";
    }
};

// Worked cases: "first\nsecond\n" becomes "firstsecond", CRLF keeps each CR as "first\rsecond\r",
// and a file that is not UTF-8 ends up empty, like a missing one.
TEST_F(UserAgentTest, TheSourceIdLosesItsLineFeedsOnly) {
    struct Case {
        const char* name;
        std::optional<std::string> file;
        std::string extendId;
    };
    const Case cases[] = {
        {"two lines joined", std::string("first\nsecond\n"), "firstsecond"},
        {"CRLF keeps the CR", std::string("first\r\nsecond\r\n"), "first\rsecond\r"},
        {"empty file", std::string(""), ""},
        {"missing file", std::nullopt, ""},
        {"not UTF-8", std::string("\xff\xfe\n"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        // Each case starts on a fresh fixture, so no file or identifier carries over from the
        // previous case.
        SetUp();
        launchWithSourceId(c.file);
        ASSERT_EQ(gStrToken.size(), 36u);
        const auto registered = platform::store::UserDefaults::standard().stringForKey("UserAgent");
        EXPECT_EQ(registered, expectedAgent(c.extendId));
        // A carriage return cannot travel in an HTTP header: the page request
        // goes out with the agent less its carriage returns.
        auto sent = expectedAgent(c.extendId);
        std::erase(sent, '\r');
        EXPECT_EQ(lastPageAgent(), sent);
    }
}

// Optional compared with optional: a request that is missing the header fails the check, just as a
// different value would.
TEST_F(UserAgentTest, EveryPageRequestCarriesTheRegisteredAgent) {
    launch();
    idle();
    const auto agent = platform::store::UserDefaults::standard().stringForKey("UserAgent");
    ASSERT_TRUE(agent);
    const auto requests = server_->requests();
    ASSERT_FALSE(requests.empty());
    for (const auto& request : requests) {
        if (!isPageRequest(request)) continue;
        EXPECT_EQ(request.header("User-Agent"), agent) << request.path();
    }
}

TEST_F(UserAgentTest, TheAgentIsRegisteredNotPersistedAndTheIdentifierSurvivesARestart) {
    launch();
    idle();
    const std::string firstToken = gStrToken;
    auto& defaults = platform::store::UserDefaults::standard();
    EXPECT_FALSE(defaults.persistentHas("UserAgent"));
    // Flushed before the restart, so a stored agent would reach disk and show up in the second
    // run's check.
    defaults.synchronize();

    // A second run on the same data folder: a fresh process, same keychain.
    process_.reset();
    app::resetProcessWideState(true);
    // The reset clears the identifier, so a matching one after the relaunch must have been read
    // back from the keychain.
    EXPECT_EQ(gStrToken, "");
    launch();
    idle();
    EXPECT_FALSE(platform::store::UserDefaults::standard().persistentHas("UserAgent"));
    EXPECT_EQ(gStrToken, firstToken);
    // With the shipped resources the source id is "pandori-enterprise".
    EXPECT_EQ(platform::store::UserDefaults::standard().stringForKey("UserAgent"), expectedAgent("pandori-enterprise"));
}

TEST_F(UserAgentTest, StartUpRecordsTheSystemVersion) {
    // Before any launch the global holds 7.0; launching replaces it with the device's version.
    EXPECT_EQ(gStrSysVersion, "7.0");
    platform::device::DeviceInfo::current().systemVersion = "6.1";
    launch();
    EXPECT_EQ(gStrSysVersion, "6.1");
}

}  // namespace
