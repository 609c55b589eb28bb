// What the client showed and did, as the driver reads it: alerts with their
// look in the order shown, the ordered events of a picture upload, each page's
// picker, editor, download panel and location services, and "show".
#include <string>
#include <vector>

#include "program/ProgramRunner.h"

namespace {

using namespace programtest;
using nlohmann::json;

const json kPromptLook = {{"shadowRadius", 20}, {"titleFontSize", 18}, {"messageFontSize", 12}, {"buttonFontSize", 14},
                          {"cornerRadius", 10}, {"transitionStyle", 3}};

// The look's numbers match kPromptLook and its colours are the prompt's: white, black, grey 96.
void expectPromptLook(const json& look) {
    ASSERT_TRUE(look.is_object()) << look.dump();
    // Each mismatch names its key, so one run reports every wrong attribute, not just the first.
    for (const auto& [key, value] : kPromptLook.items()) EXPECT_EQ(look[key], value) << key;
    EXPECT_EQ(look["background"], json::array({255, 255, 255, 1}));
    EXPECT_EQ(look["titleColour"], json::array({0, 0, 0, 1}));
    // Only the first three channels of messageColour are compared, within 1e-9 because they are
    // read back as doubles; the fourth channel is not checked.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(look["messageColour"][i].get<double>(), 96, 1e-9);
}

TEST_F(ProgramTest, AlertsAreRecordedInOrderWithTheLookEachWasGiven) {
    // The client fetches this update document at start, and the first alert expected below is the
    // update prompt that follows from it.
    site_.route("/update/iphone.xml", {.body = "<d><update><version value=\"9.9\"/></update></d>"});
    // The first "state" is taken while both alerts are up; the two "alert-button" commands then
    // close both of them, so the second state shows an empty screen beside the kept history.
    const ProgramRun run = runOnSite("wait\n"
                                     "bridge top qlbcallback://copytxt?txt=x\n"
                                     "state\n"
                                     "show\n"
                                     "alert-button 0\n"
                                     "alert-button 1\n"
                                     "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.states();
    ASSERT_EQ(states.size(), 2u) << run.out;

    const json& onScreen = states[0]["alerts"];
    ASSERT_EQ(onScreen.size(), 2u) << onScreen.dump();
    EXPECT_EQ(onScreen, states[1]["alertHistory"]);  // closing them leaves the record as it was
    EXPECT_TRUE(states[1]["alerts"].empty());

    const json& update = onScreen[0];
    EXPECT_EQ(update["title"], "Pandori升级了");
    EXPECT_EQ(update["buttons"], json::array({"体验新版", "下次再说"}));
    EXPECT_EQ(update["buttonStyles"], json::array({"default", "cancel"}));
    expectPromptLook(update["look"]);
    const json& copied = onScreen[1];
    EXPECT_EQ(copied["message"], "内容已复制到剪切板！");
    EXPECT_EQ(copied["buttonStyles"], json::array({"cancel"}));
    // The copy notice has no look of its own, so the field is null rather than the prompt look.
    EXPECT_TRUE(copied["look"].is_null());
    // The kind-wide look holds only shadowRadius and background, not the full set each prompt
    // carries.
    EXPECT_EQ(states[0]["alertKindLook"], (json{{"shadowRadius", 20}, {"background", {255, 255, 255, 1}}}));

    // In the "show" line the message is escaped to \n, and the cancel-style button is marked
    // "(cancel)" while the other stays bare in brackets.
    EXPECT_NE(run.out.find("alert: \"Pandori升级了\" \"\\n\" [体验新版] [下次再说 (cancel)]"), std::string::npos) << run.out;
}

// The events from the page's "catpic" on: name, detail and page of each.
std::vector<std::string> eventsFromCatpic(const json& events) {
    std::vector<std::string> out;
    bool started = false;
    for (const auto& event : events) {
        // get<std::string> needs both "event" and "detail" to be strings and throws on any other
        // type.
        const std::string text = event["event"].get<std::string>() + " " + event["detail"].get<std::string>();
        // Once the reloadloading script is seen, started stays true, so that event and all later
        // ones are kept and start-up events are dropped; for example, [load, script reloadloading,
        // presented imagepicker] yields the last two.
        started = started || text == "script javascript:reloadloading()";
        // The page is appended with dump(), so it keeps its JSON quotes, which is why each
        // expected entry ends in @"tab:2/0".
        if (started) out.push_back(text + " @" + event["page"].dump());
    }
    return out;
}

TEST_F(ProgramTest, EventsGiveTheOrderOfPickerEditorUploadAndPageScripts) {
    site_.route("/up", {.body = "done()"});
    // bkurl is the upload address, and its "done()" answer comes back as the page script after the
    // upload ends.
    const std::string catpic = "bridge tab:2 qlbcallback://catpic?filetxt=1&bkurl=" + site_.url("/up");
    const std::string pick = "pick " PANDORI_RESOURCES_DIR "/back.png\n";
    const std::string upload = "upload-sent " + site_.url("/up");
    // The editor is pushed only when w and h are given. With it, the upload comes before the
    // picker is dismissed; without it, the upload comes after. Cancelling in the library runs
    // closepic after the dismissal, and cancelling in the editor runs it before.
    const struct {
        std::string name, commands;
        std::vector<std::string> events;
    } cases[] = {
        {"crop confirmed", catpic + "&w=640&h=480\n" + pick + "crop-confirm\n",
         {"script javascript:reloadloading()", "presented imagepicker", "pushed cropeditor", upload,
          "upload-ended status 200", "script javascript:done()", "dismissed imagepicker"}},
        {"no crop", catpic + "\n" + pick,
         {"script javascript:reloadloading()", "presented imagepicker", "dismissed imagepicker", upload,
          "upload-ended status 200", "script javascript:done()"}},
        {"cancelled in the library", catpic + "\npick-cancel\n",
         {"script javascript:reloadloading()", "presented imagepicker", "dismissed imagepicker", "script javascript:closepic()"}},
        {"cancelled in the editor", catpic + "&w=640&h=480\n" + pick + "crop-cancel\n",
         {"script javascript:reloadloading()", "presented imagepicker", "pushed cropeditor", "script javascript:closepic()",
          "dismissed imagepicker"}},
    };
    for (const auto& c : cases) {
        // The trailing "wait" lets the upload and its answer finish before the state is taken.
        const ProgramRun run = runOnSite("wait\n" + c.commands + "wait\nstate\n");
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<std::string> expected;
        for (const auto& event : c.events) expected.push_back(event + " @\"tab:2/0\"");
        const json events = run.lastState()["events"];
        EXPECT_EQ(eventsFromCatpic(events), expected) << c.name << "\n" << events.dump();
    }
}

TEST_F(ProgramTest, EachPageKeepsItsPickerEditorDownloadPanelAndLocationServices) {
    const ProgramRun run = runOnSite("wait\n"
                                     "bridge tab:2 qlbcallback://catpic?w=640&h=480\n"
                                     "pick " PANDORI_RESOURCES_DIR "/back.png\n"
                                     "crop-cancel\n"
                                     "wait\n"
                                     "bridge tab:2 qlbcallback://sharecopy?copytxt=x&tolpic=a,b\n"
                                     "wait\n"
                                     "alert-button 1\n"
                                     "bridge tab:2 qlbcallback://requestLocation\n"
                                     "bridge tab:2 qlbcallback://requestLocation\n"
                                     "bridge tab:2 qlbcallback://catpic\n"
                                     "tap-tab 0\n"
                                     "wait\n"
                                     "bridge tab:0 qlbcallback://requestLocation\n"
                                     "state\n"
                                     "location tab:2 28.2282345 -113.0123456\n"
                                     "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.states();
    ASSERT_EQ(states.size(), 2u) << run.out;
    // page(s, t) is the bottom page of tab t's stack in state s.
    const auto page = [&](std::size_t state, int tab) { return states[state]["tabs"][tab]["stack"][0]; };

    // The home page's picker of its latest "catpic" and the editor of the one before.
    EXPECT_EQ(page(0, 2)["picker"]["source"], "library");
    // The crop size is in points, the requested pixels divided by the screen scale: here 640x480
    // becomes 320x240, and with scale 3 the driver test turns 600x300 into 200x100.
    EXPECT_EQ(page(0, 2)["editor"]["cropSize"], json::array({320, 240}));
    // tolpic=a,b names two pictures, so the labels step through (1/2) and (2/2) between an opening
    // label and a closing one.
    EXPECT_EQ(page(0, 2)["downloadPanel"]["labels"],
              json::array({"正在下载保存图片，请稍候...", "正在下载保存图片(1/2)，请稍候...", "正在下载保存图片(2/2)，请稍候...",
                           "下载完成，已保存到相册"}));
    EXPECT_EQ(page(0, 2)["downloadPanel"]["shown"], false);
    // Tab 2 asked twice and tab 0 once, and each request makes a new service instead of reusing
    // the running one.
    EXPECT_EQ(page(0, 2)["location"], (json{{"servicesMade", 2}, {"running", true}}));
    EXPECT_EQ(page(0, 0)["location"], (json{{"servicesMade", 1}, {"running", true}}));
    // Tab 0 never got a "catpic", so it has no picker.
    EXPECT_TRUE(page(0, 0)["picker"].is_null());
    EXPECT_TRUE(states[0]["location"]["geocodes"].empty());

    // Reporting a fix stops that page's service and records one geocode of its coordinates.
    EXPECT_EQ(page(1, 2)["location"]["running"], false);
    EXPECT_EQ(states[1]["location"]["geocodes"], (json::array({{{"latitude", 28.2282345}, {"longitude", -113.0123456}}})));
}

TEST_F(ProgramTest, ShowDrawsThePickerTheCropEditorAndTheDownloadPanel) {
    // /slow.png stalls for 3 seconds before its 404, so the download panel is still shown at the
    // final "show".
    site_.route("/slow.png", {.status = 404, .behaviour = testsupport::Behaviour::Stall, .stallSeconds = 3});
    const ProgramRun run = runOnSite("wait\n"
                                     "bridge top qlbcallback://catpic?w=640&h=480\n"
                                     "pick " PANDORI_RESOURCES_DIR "/back.png\n"
                                     "show\n"
                                     "crop-cancel\n"
                                     "wait\n"
                                     "bridge top qlbcallback://sharecopy?copytxt=x&tolpic=" + site_.url("/slow.png") + "\n"
                                     "show\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& screen = run.out;
    // The first "show" comes after "pick" and before "crop-cancel", so the picker's screens run
    // library > cropeditor.
    EXPECT_NE(screen.find("image picker: library, editing off, screens library > cropeditor, left items "), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("crop editor: crop 320x240 pt, output 640x480 px, source "), std::string::npos) << screen;
    EXPECT_NE(screen.find(", scale 0.2-10, rotation off, save tint none\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find("download panel: \"正在下载保存图片"), std::string::npos) << screen;
}

}  // namespace
