// The sample site in site/ (what scripts/run.sh serves) holds every address the
// client asks for: the five tabs, the launch page, the update description and
// the domain list.
#include <string>

#include "program/ProgramRunner.h"

namespace {

using namespace programtest;
using nlohmann::json;
using testsupport::LoopbackServer;

// Serves every file of the folder at its path; a folder's index.html also at "folder/".
void serveFolder(LoopbackServer& server, const fs::path& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string body((std::istreambuf_iterator<char>(in)), {});
        const std::string path = "/" + fs::relative(entry.path(), folder).generic_string();
        server.route(path, {.body = body});
        if (path.ends_with("/index.html")) server.route(path.substr(0, path.size() - 10), {.body = body});
    }
}

TEST(SampleSiteTest, HoldsEveryAddressTheClientAsksFor) {
    const fs::path folder = fs::path(PANDORI_RESOURCES_DIR).parent_path() / "site";
    for (const auto& path : kTabPaths) {
        const fs::path file = folder / (path.ends_with("/") ? path.substr(1) + "index.html" : path.substr(1));
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    }
    EXPECT_TRUE(fs::is_regular_file(folder / "update/iphone.xml"));
    EXPECT_TRUE(fs::is_regular_file(folder / "iphone/domain.txt"));

    LoopbackServer site;
    serveFolder(site, folder);
    std::string pattern = (fs::temp_directory_path() / "pandori-sample-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const ProgramRun run = runProgram({"--site", site.baseUrl(), "--data", pattern, "--model", "iPhone Simulator",
                                       "--manual-clock"},
                                      "wait\ntap-tab 0\nwait\nstate\n");
    fs::remove_all(pattern);
    ASSERT_EQ(run.status, 0) << run.err;
    const json state = run.lastState();
    for (const int tab : {0, 2}) {
        const json page = state["tabs"][tab]["stack"][0];
        EXPECT_EQ(page["document"], site.url(kTabPaths[static_cast<std::size_t>(tab)])) << page.dump();
        EXPECT_EQ(page["blankAnswer"], false);
    }
    EXPECT_TRUE(state["alerts"].empty()) << state["alerts"].dump();
}

}  // namespace
