// A page's alert(), confirm() and prompt() on the WebKit engine become the
// platform's alerts; the page gets the pressed button's answer, and the main
// thread never waits on a page that waits for its dialog.
#include "platform/ui/Alerts.h"
#include "platform/ui/Pasteboard.h"
#include "support/CaseName.h"
#include "webkit/WebKitPageTest.h"

namespace testsupport {
namespace {

using platform::ui::Application;
using platform::ui::HandlerAlert;

std::shared_ptr<HandlerAlert> shownAlert() { return Application::shared().topOverlay<HandlerAlert>(); }

struct DialogCase {
    std::string name;
    std::string call;                        // the page's dialog call, its value reported
    std::string message;
    std::vector<std::string> buttons;
    std::optional<std::string> field;        // the prompt's field as shown
    std::optional<std::string> typed;        // what the user types into it
    std::size_t pressed;
    std::string answer;                      // what the page's call returned
    friend void PrintTo(const DialogCase& c, std::ostream* out) { *out << c.name; }
};

class ScriptDialogTest : public WebKitPageTest, public testing::WithParamInterface<DialogCase> {};

TEST_P(ScriptDialogTest, ShowsAsThePlatformAlertAndThePageGetsTheAnswer) {
    const auto& c = GetParam();
    homePage("function SetNetwork(status) { return 'heard ' + status; }"
             "onload = function() { setTimeout(function() {"
             "  var answer = String(" + c.call + ");"
             "  location.href = 'qlbcallback://copytxt?txt=' + encodeURIComponent(answer);"
             "}, 0); };");
    auto home = launchHome();
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    const auto alert = shownAlert();
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), c.message);
    EXPECT_EQ(alert->buttons(), c.buttons);
    EXPECT_EQ(alert->textField(), c.field);

    // The page waits for its dialog: a native script is not run, and nothing is lost.
    EXPECT_EQ(home->webView()->stringByEvaluatingJavaScript("SetNetwork('1')"), "");
    EXPECT_TRUE(logged("a page script was not run: the page waits for its dialog"));

    if (c.typed) {
        ASSERT_TRUE(alert->typeText(*c.typed));
    }
    ASSERT_TRUE(platform::ui::pressAlertButton(c.pressed));
    // Kept among the alerts shown as it was shown: "取消" in the cancel style, the field as it opened.
    const auto& kept = Application::shared().shownAlerts().back();
    EXPECT_EQ(kept.message, c.message);
    EXPECT_EQ(kept.textField, c.field);
    EXPECT_EQ(kept.buttons.back().kind, c.buttons.size() == 2 ? platform::ui::AlertButtonKind::Cancel
                                                              : platform::ui::AlertButtonKind::Default);
    EXPECT_TRUE(waitFor([&] { return platform::ui::Pasteboard::general().string() == c.answer; }));
    EXPECT_TRUE(shows(*home, "/home/index.html"));
    EXPECT_EQ(home->webView()->stringByEvaluatingJavaScript("SetNetwork('2')"), "heard 2");
    EXPECT_EQ(logCount("did not answer"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, ScriptDialogTest,
    testing::Values(DialogCase{"Alert", "alert('库存不足')", "库存不足", {"确定"}, std::nullopt, std::nullopt, 0, "undefined"},
                    DialogCase{"ConfirmAccepted", "confirm('删除吗?')", "删除吗?", {"确定", "取消"}, std::nullopt, std::nullopt, 0, "true"},
                    DialogCase{"ConfirmCancelled", "confirm('删除吗?')", "删除吗?", {"确定", "取消"}, std::nullopt, std::nullopt, 1, "false"},
                    DialogCase{"PromptTyped", "prompt('名字?', '小明')", "名字?", {"确定", "取消"}, "小明", "小红", 0, "小红"},
                    DialogCase{"PromptCancelled", "prompt('名字?', '小明')", "名字?", {"确定", "取消"}, "小明", std::nullopt, 1, "null"}),
    CaseName());

class NativeScriptDialogTest : public WebKitPageTest {};

TEST_F(NativeScriptDialogTest, ANativeScriptThatOpensADialogAnswersEmptyAndThePageLivesOn) {
    homePage("function ask(status) { alert('网络 ' + status); return 'heard ' + status; }");
    auto home = launchHome();
    idle();
    EXPECT_EQ(home->webView()->stringByEvaluatingJavaScript("ask('2')"), "");
    EXPECT_TRUE(logged("a page script opened a dialog; its result is not awaited"));
    ASSERT_TRUE(waitFor([] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->message(), "网络 2");

    ASSERT_TRUE(platform::ui::pressAlertButton(0));
    EXPECT_EQ(home->webView()->stringByEvaluatingJavaScript("document.title = 'after'"), "after");
    EXPECT_TRUE(shows(*home, "/home/index.html"));
    EXPECT_EQ(logCount("did not answer"), 0u);
}

}  // namespace
}  // namespace testsupport
