// The end of a run keeps its bound whatever the settings, while hosts never answer.
#include <algorithm>
#include <chrono>
#include <string>

#include "program/ProgramRunner.h"
#include "web/PercentCoding.h"

namespace {

using namespace programtest;
using testsupport::Behaviour;
using testsupport::Reply;

class QuitTest : public ProgramTest {
protected:
    // Writes a settings file with the changes, puts --settings before the site arguments, and
    // stores the whole run's wall time in seconds.
    ProgramRun runWith(const json& changes, const std::string& input, double& seconds) {
        auto arguments = args(site_.baseUrl());
        arguments.insert(arguments.begin(), {"--settings", settingsWith(changes).string()});
        const auto start = std::chrono::steady_clock::now();
        auto run = runProgram(arguments, input, 120);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return run;
    }
};

TEST_F(QuitTest, QuitEndsTheProgramWithinThirtySecondsWhileTransfersStall) {
    std::string pictures;
    // Joins five picture addresses with commas, with no leading comma.
    for (int i = 0; i < 5; ++i) pictures += (i ? "," : "") + site_.url("/pic/stall" + std::to_string(i) + ".png");
    const struct {
        const char* name;
        std::vector<std::string> stalled;
        std::string input;
    } cases[] = {
        {"activation fetches", {"/update/iphone.xml", "/iphone/domain.txt"}, "resign\nactivate\nquit\n"},
        // The page has loaded (wait) before it sends the command.
        {"sharecopy pictures", {"/pic/stall0.png", "/pic/stall1.png", "/pic/stall2.png", "/pic/stall3.png", "/pic/stall4.png"},
         "wait\nbridge top qlbcallback://sharecopy?copytxt=x&tolpic=" + web::addPercentEscapes(pictures) + "\nquit\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = site_.requests().size();
        for (const auto& path : c.stalled) site_.route(path, Reply{.behaviour = Behaviour::Stall});
        double seconds = 0;
        // 300 seconds is the largest fetch timeout allowed. The stalled fetches cannot time out
        // within the 30-second bound, so only "quit" can end the run in time.
        const ProgramRun run = runWith({{"fetchTimeoutSeconds", 300}}, c.input, seconds);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_LT(seconds, 30.0);
        // The stalled hosts were asked.
        const auto requests = site_.requests();
        // Only requests made during this case are searched, starting from the count taken before
        // it.
        EXPECT_TRUE(std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end(),
                                [&](const auto& r) { return r.path() == c.stalled.front(); }));
        // The stalled paths are switched back to 404 so that they do not stall the next case.
        for (const auto& path : c.stalled) site_.route(path, Reply{.status = 404});
    }
}

TEST_F(QuitTest, AFetchTimeOutAboveFiveMinutesIsRefusedAtStart) {
    double seconds = 0;
    // 301 exceeds the 300-second limit by one, so start-up fails with status 2.
    const ProgramRun run = runWith({{"fetchTimeoutSeconds", 301}}, "quit\n", seconds);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("\"fetchTimeoutSeconds\" must be a number of seconds above 0 and at most 300"), std::string::npos)
        << run.err;
}

}  // namespace
