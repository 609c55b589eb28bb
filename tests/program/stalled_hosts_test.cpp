// Hosts that never answer hold up only the work that waits for them: pages, crops and
// the settings screen go on beside them.
#include <string>
#include <vector>

#include "program/ProgramRunner.h"
#include "web/PercentCoding.h"

namespace {

using namespace programtest;
using testsupport::Behaviour;
using testsupport::Reply;

std::string repeated(const std::string& commands, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += commands;
    return all;
}

TEST_F(ProgramTest, WorkGoesOnBesideStalledFetches) {
    std::vector<std::string> pictures;
    for (int i = 0; i < 12; ++i) pictures.push_back("/pic/stall" + std::to_string(i) + ".png");
    std::string sharecopies;
    for (int command = 0; command < 4; ++command) {
        std::string list;
        for (int i = 0; i < 3; ++i) list += (i ? "," : "") + site_.url(pictures[static_cast<std::size_t>(command * 3 + i)]);
        sharecopies += "bridge top qlbcallback://sharecopy?copytxt=x&tolpic=" + web::addPercentEscapes(list) + "\n";
    }
    site_.route("/up", {.body = "done()"});
    // Each case follows a link of its own, in the home tab's first page (under the settings screen when that shows).
    const auto followLink = [this](const std::string& page) { return "link tab:2/0 " + site_.url(page) + "\n"; };
    const struct {
        const char* name;
        std::vector<std::string> stalled;  // paths that never answer
        std::string commands;              // start work that waits on them
        std::size_t stalledRequests;       // that work's requests for them
        std::string meanwhile;             // work that must not wait
        std::vector<std::string> meanwhileRequests;
    } cases[] = {
        {"activations", {"/update/iphone.xml", "/iphone/domain.txt"}, repeated("resign\nactivate\n", 3), 6, followLink("/a.html"), {"/a.html"}},
        {"update checks",
         {"/update/iphone.xml"},
         "bridge top qlbcallback://setmyapp\nwait\n" + repeated("settings-row 2\n", 4),
         4,
         followLink("/b.html"),
         {"/b.html"}},
        // Downloads beyond the cap wait for a free place, not for a worker.
        {"sharecopy pictures",
         pictures,
         sharecopies,
         4,
         "bridge top qlbcallback://catpic?w=64&h=64&filetxt=1&bkurl=" + web::addPercentEscapes(site_.url("/up")) +
             "\npick " PANDORI_RESOURCES_DIR "/back.png\ncrop-confirm\n" + followLink("/c.html"),
         {"/up", "/c.html"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto arguments = args(site_.baseUrl());
        arguments.insert(arguments.begin(), {"--settings", settingsWith({{"fetchTimeoutSeconds", 300}}).string()});
        ProgramSession program(arguments);
        ASSERT_TRUE(program.started());
        program.send("wait\nstate\n");
        ASSERT_FALSE(program.nextState(60).is_null());

        for (const auto& path : c.stalled) site_.route(path, Reply{.behaviour = Behaviour::Stall});
        const auto before = site_.requests().size();
        program.send(c.commands);
        EXPECT_TRUE(site_.waitForRequests(before + c.stalledRequests, 30));
        program.send(c.meanwhile);
        for (const auto& path : c.meanwhileRequests) EXPECT_TRUE(site_.waitForRequest(path, 30)) << path;

        for (const auto& path : c.stalled) site_.route(path, Reply{.status = 404});
        site_.releaseStalls();
        program.send("quit\n");
        const ProgramRun run = program.finish(60);
        EXPECT_EQ(run.status, 0) << run.err;
    }
}

}  // namespace
