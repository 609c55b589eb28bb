// Runs the real pandori program as a child process against the loopback
// server: its start-up, exit codes, console errors and bridge scripts.
#include <regex>
#include <string>

#include "program/ProgramRunner.h"

namespace {

using namespace programtest;
using nlohmann::json;
using testsupport::LoopbackServer;
namespace fs = std::filesystem;

// The device id the user agent carries in both its mac and token fields.
std::string deviceIdOf(const std::string& userAgent) {
    // The backreference \1 requires the token field to repeat the mac field's id. The extendID tag
    // must end the string.
    static const std::regex tagged(R"(;qlb-iphone;\{mac:([0-9A-Fa-f-]{36})\};\{token:\1\};\{extendID:pandori-enterprise\}$)");
    std::smatch match;
    // Gives an empty string when the agent lacks the tag.
    return std::regex_search(userAgent, match, tagged) ? match[1].str() : "";
}

TEST_F(ProgramTest, SimulatorStartShowsFiveTabsAndLoadsHomeWithTaggedUserAgent) {
    const ProgramRun run = runOnSite("wait\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const json state = run.lastState();
    ASSERT_TRUE(state.is_object()) << run.out;

    EXPECT_EQ(state["root"], "tabs");
    // The app starts on tab 2, the home tab, and shows it.
    EXPECT_EQ(state["selectedTab"], 2);
    EXPECT_EQ(state["shownTab"], 2);
    EXPECT_TRUE(state["launch"].is_null());
    ASSERT_EQ(state["tabs"].size(), 5u);
    const json home = state["tabs"][2]["stack"][0];
    EXPECT_EQ(home["kind"], "page");
    EXPECT_EQ(home["mbHome"], true);
    EXPECT_EQ(home["document"], site_.url("/home/index.html"));
    // Tabs not yet shown have not built their pages.
    EXPECT_EQ(state["tabs"][0]["stack"][0]["viewLoaded"], false);
    EXPECT_TRUE(state["startupMs"].is_number());

    ASSERT_GE(site_.requestCount("/home/index.html"), 1u);
    std::optional<std::string> agent;
    for (const auto& request : site_.requests())
        if (request.path() == "/home/index.html") agent = request.header("User-Agent");
    ASSERT_TRUE(agent.has_value());
    EXPECT_NE(deviceIdOf(*agent), "") << *agent;
    EXPECT_EQ(state["userAgent"], *agent);
    // Keys and secrets never appear in the state.
    EXPECT_EQ(run.out.find("9b1e4c7a2d5f8e0b3a6c9d2e5f8a1b4c"), std::string::npos);
    EXPECT_EQ(run.out.find("4f2d9a8c1b7e"), std::string::npos);
}

TEST_F(ProgramTest, DeviceIdStaysWithTheDataFolder) {
    // Runs the program with the given data folder name and returns the id from the state's user
    // agent. The id is empty if the tag is missing.
    const auto idOf = [&](const std::string& data) {
        const ProgramRun run = runOnSite("state\n", data);
        EXPECT_EQ(run.status, 0) << run.err;
        return deviceIdOf(run.lastState().value("userAgent", ""));
    };
    const std::string first = idOf("one");
    ASSERT_NE(first, "");
    // The same folder gives the same id on a new run, while another folder gives another id.
    EXPECT_EQ(idOf("one"), first);
    EXPECT_NE(idOf("two"), first);
}

TEST_F(ProgramTest, BadStartExitsWithStatusTwoAndOneLine) {
    const fs::path malformed = root_ / "malformed.json";
    std::ofstream(malformed) << "{\"siteHost\": ";
    const std::string data = dataDir().string();
    // The cases are malformed JSON, a missing settings file, a site that is not http, an unknown
    // flag and a --data with no value. Each must fail before any console output.
    const std::vector<std::vector<std::string>> cases{
        {"--settings", malformed.string(), "--data", data},
        {"--settings", (root_ / "missing.json").string(), "--data", data},
        {"--site", "ftp://127.0.0.1:1", "--data", data},
        {"--no-such-flag"},
        {"--data"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.front());
        const ProgramRun run = runProgram(arguments, "state\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("pandori: ")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(ProgramTest, BadCommandsPrintOneErrorEachAndTheConsoleGoesOn) {
    const ProgramRun run = runOnSite(
        "bogus\n"
        "\n"
        "# a comment\n"
        "tap-tab 9\n"
        "navigate nowhere http://127.0.0.1/\n"
        "fail top not-a-number\n"
        "press top middle 0\n"
        "share-button 0\n"
        "tap-tab 1\n"
        "wait\n"
        "state\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const auto lines = run.outLines();
    // The six bad commands print one error each, the blank line and the comment print nothing, and
    // "state" prints the seventh line.
    ASSERT_EQ(lines.size(), 7u) << run.out;
    for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(lines[i].starts_with("error: ")) << lines[i];
    EXPECT_NE(lines[0].find("bogus"), std::string::npos);
    // The command after the errors still ran.
    const json state = json::parse(lines[6]);
    EXPECT_EQ(state["selectedTab"], 1);
    EXPECT_EQ(state["tabs"][1]["stack"][0]["document"], site_.url("/products/index.html"));
}

TEST_F(ProgramTest, SiteDownShowsTheOfflinePage) {
    std::string downSite;
    {
        LoopbackServer gone;
        // Leaving the scope destroys the server, which leaves an address that nothing serves.
        downSite = gone.baseUrl();
    }
    const ProgramRun run = runProgram(args(downSite), "wait\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const json home = run.lastState()["tabs"][2]["stack"][0];
    const std::string document = home.value("document", "");
    // With the site unreachable, the home tab falls back to a page under the resources folder.
    EXPECT_TRUE(document.starts_with("file://" + fs::path(PANDORI_RESOURCES_DIR).string())) << home.dump();
}

TEST_F(ProgramTest, BridgeScriptOpensPageSharesAndCopies) {
    site_.route("/a.html", {.body = "<html><body>A</body></html>"});
    // The page address is percent-encoded so that it survives as the value of the url parameter.
    const std::string page = "http%3A%2F%2F127.0.0.1%3A" + std::to_string(site_.port()) + "%2Fa.html";
    // With --script, standard input is not read: its "quit" must not stop the script.
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "bridge top qlbcallback://newopen?url=" + page + "&title=A&share=1\n"
                                           "wait\n"
                                           "state\n"
                                           "bridge top qlbcallback://setshareinfo?txt=Hello%20there&link=http%3A%2F%2F127.0.0.1%2Fx"
                                           "&thumb=pic.png&title=Shared\n"
                                           "press top right 0\n"
                                           "state\n"
                                           "share-cancel\n"
                                           "bridge top qlbcallback://copytxt?txt=hello%20world\n"
                                           "state\n"
                                           "alert-button 0\n"
                                           "state\n", "quit\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.states();
    ASSERT_EQ(states.size(), 4u) << run.out;

    const json opened = states[0]["tabs"][2]["stack"];
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1]["strTitle"], "A");
    EXPECT_EQ(opened[1]["document"], site_.url("/a.html"));
    // share=1 gives the opened page one right bar item.
    ASSERT_EQ(opened[1]["rightItems"].size(), 1u) << opened[1].dump();

    const json sharing = states[1];
    ASSERT_TRUE(sharing["shareSheet"].is_object()) << run.out;
    EXPECT_EQ(sharing["shareSheet"]["shown"], true);
    // setshareinfo stores txt as text and thumb as img, and its link arrives decoded.
    const json expectedInfo{{"img", "pic.png"}, {"text", "Hello there"}, {"link", "http://127.0.0.1/x"}, {"title", "Shared"}};
    EXPECT_EQ(sharing["sharedShareInfo"], expectedInfo);
    EXPECT_EQ(sharing["tabs"][2]["stack"][1]["share"], expectedInfo);

    const json copied = states[2];
    // share-cancel closed the sheet before the copy.
    EXPECT_TRUE(copied["shareSheet"].is_null());
    EXPECT_EQ(copied["pasteboard"], "hello world");
    ASSERT_EQ(copied["alerts"].size(), 1u);
    EXPECT_EQ(copied["alerts"][0]["message"], "内容已复制到剪切板！");
    // "alert-button 0" dismisses the copy alert.
    EXPECT_TRUE(states[3]["alerts"].empty());
}

}  // namespace

namespace {

TEST_F(ProgramTest, NetworkReportAndManualTimeReachTheStateAndQuitStopsReading) {
    // "quit" stops reading, so the second "state" never prints. "advance 1.5" moves the manual
    // clock to 1.5 seconds.
    const ProgramRun run = runOnSite("wait\nnetwork none\nadvance 1.5\nstate\nquit\nstate\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.states();
    ASSERT_EQ(states.size(), 1u) << run.out;
    EXPECT_EQ(states[0]["network"]["connection"], "none");
    EXPECT_DOUBLE_EQ(states[0]["clock"].get<double>(), 1.5);
}

}  // namespace
