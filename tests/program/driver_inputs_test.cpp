// What the driver hands the client reaches it as given: script answers, binary
// device tokens; and loads the client replaces itself are no failures.
#include <algorithm>
#include <string>

#include "platform/image/Image.h"
#include "program/ProgramRunner.h"

namespace {

using namespace programtest;
using nlohmann::json;

// Counts the log lines that contain part as a substring; each line must be a JSON string, or get
// throws.
std::size_t countContaining(const json& log, const std::string& part) {
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const json& line) {
        return line.get<std::string>().find(part) != std::string::npos;
    }));
}

TEST_F(ProgramTest, AnsweredScriptIsTheOneThePageRuns) {
    // The second answer, with extra spaces and two " = ", must not disturb the first; after
    // "network wifi" the log must hold the top page's answer exactly once.
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "answer-script top javascript:SetNetwork(\"2\") = yes\n"
                                           "answer-script tab:2   a = b = c\n"
                                           "network wifi\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const json state = run.lastState();
    EXPECT_EQ(countContaining(state["log"], "SetNetwork=yes"), 1u) << state["log"].dump();
}

TEST_F(ProgramTest, DeviceTokenIsDeliveredAsBytes) {
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "device-token %01%AB%00%FF\n"
                                           "device-token %0\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const json devices = run.lastState()["push"]["devices"];
    // "%0" is refused whole with an error line, so only the first token registers a device.
    ASSERT_EQ(devices.size(), 1u) << run.out;
    EXPECT_EQ(devices[0]["deviceTokenHex"], "01ab00ff");
    EXPECT_NE(run.out.find("error: device-token: a \"%\" in the token lacks two hexadecimal digits"), std::string::npos);
}

TEST_F(ProgramTest, LoadsTheClientReplacesAreNoFailuresButOtherCancellationsAre) {
    // Switching to tabs 0 and 4 makes the client replace their loads itself, so the first state
    // must log no failure. The explicit -999 afterwards does log, with the share page's address.
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "tap-tab 0\n"
                                           "wait\n"
                                           "tap-tab 4\n"
                                           "wait\n"
                                           "state\n"
                                           "fail tab:4 -999\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.states();
    ASSERT_EQ(states.size(), 2u) << run.out;
    EXPECT_EQ(countContaining(states[0]["log"], "page load failed"), 0u) << states[0]["log"].dump();
    EXPECT_EQ(countContaining(states[1]["log"], "page load failed: " + site_.url("/share/index.html") + " (-999 cancelled)"), 1u)
        << states[1]["log"].dump();
}

}  // namespace

namespace {

TEST_F(ProgramTest, DeviceFactsAndLaunchOptionsComeFromTheCommandLine) {
    auto arguments = args(site_.baseUrl());
    // "v%20w" is percent-decoded to "v w", and a repeated --launch-option adds a key rather than
    // replacing the earlier one.
    arguments.insert(arguments.end(), {"--system-version", "7.1", "--screen-scale", "3", "--launch-option", "k=v%20w",
                                       "--launch-option", "n=1"});
    const ProgramRun run = runProgram(arguments, "wait\n"
                                                 "bridge top qlbcallback://catpic?w=600&h=300\n"
                                                 "pick " PANDORI_RESOURCES_DIR "/back.png\n"
                                                 "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const json state = run.lastState();
    EXPECT_EQ(state["push"]["launchOptions"], (json{{"k", "v w"}, {"n", "1"}}));
    // System version 7.1 makes the client register once; the comment beside the check ties this to
    // versions before 8.
    EXPECT_EQ(state["application"]["registrationCalls"], 1);  // before 8: the types alone
    // 600x300 pixels at screen scale 3 give a 200x100 point crop.
    EXPECT_EQ(state["editor"]["cropSize"], json::array({200, 100}));

    for (const auto& [option, value] : std::vector<std::pair<std::string, std::string>>{
             {"--system-version", "x7"}, {"--screen-scale", "4"}, {"--launch-option", "novalue"}}) {
        // Only the bad option and its value are passed, so the option check alone decides the
        // exit: status 2 and a "pandori: <option>: " line.
        const ProgramRun bad = runProgram({option, value}, "");
        EXPECT_EQ(bad.status, 2) << option;
        EXPECT_NE(bad.err.find("pandori: " + option + ": "), std::string::npos) << bad.err;
    }
}

// A "badge" of 5 survives "background"; "enter-foreground" leaves the app inactive with the badge
// cleared, and only "activate" makes it active.
TEST_F(ProgramTest, ForegroundStepsBadgeAndCropSizeArePlayedOneByOne) {
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "badge 5\n"
                                           "background\n"
                                           "state\n"
                                           "enter-foreground\n"
                                           "state\n"
                                           "activate\n"
                                           "bridge top qlbcallback://catpic?w=640&h=480\n"
                                           "crop-confirm 9000x9000\n"
                                           "crop-confirm 640x479\n"
                                           "badge -1\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.states();
    ASSERT_EQ(states.size(), 3u) << run.out;
    EXPECT_EQ(states[0]["application"]["badge"], 5);
    EXPECT_EQ(states[1]["application"]["state"], "inactive");
    EXPECT_EQ(states[1]["application"]["badge"], 0);
    EXPECT_EQ(states[2]["application"]["state"], "active");
    EXPECT_NE(run.out.find("error: crop-confirm: '9000x9000' is no picture size"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("error: crop-confirm: no crop editor is shown"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("error: badge: the badge runs from 0 to 1000000"), std::string::npos) << run.out;
}

// The size of the JPEG in the upload's multipart body.
std::pair<int, int> uploadedSize(const std::string& body) {
    // The picture runs from the first JPEG start-of-image marker up to the last "\r\n--" boundary.
    // If either is missing, out of order or undecodable, the result is {0, 0}.
    const auto start = body.find("\xFF\xD8");
    const auto end = body.rfind("\r\n--");
    if (start == std::string::npos || end == std::string::npos || end < start) return {0, 0};
    const auto picture = platform::image::decode(std::string_view(body).substr(start, end - start));
    return picture ? std::pair{picture->width, picture->height} : std::pair{0, 0};
}

TEST_F(ProgramTest, CropEditorHandsBackTheSizeTheDriverNames) {
    site_.route("/up", {.body = "done()"});
    const struct {
        std::string handedBack;
        std::pair<int, int> uploaded;
    } cases[] = {{"640x479", {640, 480}}, {"700x500", {700, 500}}};
    for (const auto& c : cases) {
        // Requests are counted before the run so the search below only sees this run's upload.
        const std::size_t before = site_.requests().size();
        const ProgramRun run = runScriptOnSite("wait\n"
                                               "bridge top qlbcallback://catpic?w=640&h=480&filetxt=1&bkurl=" +
                                               site_.url("/up") + "\n"
                                               "pick " PANDORI_RESOURCES_DIR "/back.png\n"
                                               "crop-confirm " + c.handedBack + "\n"
                                               "wait\n");
        ASSERT_EQ(run.status, 0) << run.err;
        // Empty output means no command was refused.
        EXPECT_EQ(run.out, "") << c.handedBack;
        const auto requests = site_.requests();
        const auto upload = std::find_if(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end(),
                                         [](const testsupport::RecordedRequest& r) { return r.path() == "/up"; });
        ASSERT_NE(upload, requests.end()) << c.handedBack;
        EXPECT_EQ(uploadedSize(upload->body), c.uploaded) << c.handedBack;
    }
}

TEST_F(ProgramTest, OnePagesLocationServiceReportsWhileOthersRun) {
    // Tabs 0 and 2 each run a service. Reports of "none" and "norecord" from tab 0 leave both
    // running and the lookup not done, and only tab 2's fix makes it done with one geocode
    // pending.
    const ProgramRun run = runScriptOnSite("tap-tab 0\n"
                                           "wait\n"
                                           "bridge tab:0 qlbcallback://requestLocation\n"
                                           "tap-tab 2\n"
                                           "wait\n"
                                           "bridge tab:2 qlbcallback://requestLocation\n"
                                           "location tab:0 none\n"
                                           "location tab:0 norecord\n"
                                           "state\n"
                                           "location tab:2 28.5 113.25\n"
                                           "state\n"
                                           "location tab:2 1 2\n"
                                           "location tab:1 1 2\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.states();
    ASSERT_EQ(states.size(), 2u) << run.out;
    EXPECT_EQ(states[0]["location"]["runningServices"], 2);
    EXPECT_EQ(states[0]["location"]["done"], false);
    EXPECT_EQ(states[1]["location"]["done"], true);
    EXPECT_EQ(states[1]["location"]["pendingGeocodes"], 1);
    // Tab 2's service stopped after its fix, and tab 1 never started one, so both later reports
    // are refused.
    EXPECT_NE(run.out.find("error: location: tab:2 runs no location service"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("error: location: tab:1 runs no location service"), std::string::npos) << run.out;
}

}  // namespace
