/*
 * Checks the application's record of shown alerts. An entry is a snapshot of look, buttons and
 * text field taken when the alert is shown, and later edits or closing do not change it. A
 * button's action runs before its own alert closes. The record keeps only the newest kKeptAlerts
 * entries with long texts shortened, while the alert on screen keeps its full text.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Log.h"
#include "platform/ui/Alerts.h"

namespace platform::ui {
namespace {

class AlertHistoryTest : public ::testing::Test {
protected:
    // Resetting before and after each test keeps one test's alerts out of another's record.
    void SetUp() override { Application::reset(); }
    void TearDown() override { Application::reset(); }
};

TEST_F(AlertHistoryTest, KeepsEachAlertAsShownWhileLaterChangesAndClosingLeaveItAlone) {
    Application::shared().setAlertKindLook({20, {1, 1, 1, 1}});
    auto alert = std::make_shared<HandlerAlert>("title", "message");
    alert->appearance().cornerRadius = 10;
    alert->addButton("later", AlertButtonKind::Cancel, [] {});
    alert->addTextField("小明");
    alert->show();
    // The text typed after showing must not reach the record, which keeps the field's initial
    // text.
    ASSERT_TRUE(alert->typeText("小红"));  // typed after it was shown
    alert->appearance().cornerRadius = 99;  // after it was shown
    SystemAlert::show("", "copied", "OK");
    ASSERT_TRUE(pressAlertButton(0));

    const auto& shown = Application::shared().shownAlerts();
    ASSERT_EQ(shown.size(), 2u);
    ASSERT_TRUE(shown[0].look);
    // The recorded look merges three sources: the alert's own corner radius at show time, the
    // kind's shadow radius, and the default title font size.
    EXPECT_EQ(shown[0].look->cornerRadius, 10);
    EXPECT_EQ(shown[0].look->shadowRadius, 20);                 // the kind's look
    EXPECT_EQ(shown[0].look->titleFontSize, AlertAppearance{}.titleFontSize);  // the platform's own
    ASSERT_EQ(shown[0].buttons.size(), 1u);
    EXPECT_EQ(shown[0].buttons[0].kind, AlertButtonKind::Cancel);
    EXPECT_EQ(shown[0].textField, "小明");
    // A system alert records no look.
    EXPECT_FALSE(shown[1].look);
    EXPECT_EQ(shown[1].message, "copied");
}

// A button's action runs with its alert still up; the alert closes after it, leaving an
// alert the action showed on screen.
TEST_F(AlertHistoryTest, AButtonRunsItsActionThenClosesItsAlert) {
    auto& app = Application::shared();
    const auto first = std::make_shared<HandlerAlert>("first", "");
    bool upDuringAction = false;
    first->addButton("next", [&] {
        // The first alert must still be the top overlay while its action runs.
        upDuringAction = app.topOverlay<HandlerAlert>() == first;
        std::make_shared<HandlerAlert>("second", "")->show();
    });
    first->show();
    ASSERT_TRUE(pressAlertButton(0));
    EXPECT_TRUE(upDuringAction);
    // Only the alert shown by the action remains, so the first one closed after its action.
    ASSERT_EQ(app.overlays().size(), 1u);
    EXPECT_EQ(app.topOverlay<HandlerAlert>()->title(), "second");
}

TEST_F(AlertHistoryTest, KeepsTheNewestAlertsWithTheirTextsCut) {
    const std::string huge(1 << 16, 'x');
    // Shows kKeptAlerts+3 alerts titled 0, 1, 2 and so on; the oldest three drop out, leaving
    // title "3" first.
    for (std::size_t i = 0; i < Application::kKeptAlerts + 3; ++i) SystemAlert::show(std::to_string(i), huge, huge);
    const auto& shown = Application::shared().shownAlerts();
    ASSERT_EQ(shown.size(), Application::kKeptAlerts);
    EXPECT_EQ(shown.front().title, "3");
    // The 64 bytes give room for whatever is added when a text is cut.
    EXPECT_LT(shown.front().message.size(), Log::kMaxLineBytes + 64);
    EXPECT_LT(shown.front().buttons[0].title.size(), Log::kMaxLineBytes + 64);
    // What is on screen is not cut.
    EXPECT_EQ(Application::shared().topOverlay<SystemAlert>()->message().size(), huge.size());
}

}  // namespace
}  // namespace platform::ui
