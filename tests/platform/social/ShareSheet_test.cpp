/*
 * Checks ShareSheet, an overlay with a title, a cancel label and image buttons. show() puts it on
 * top of Application's overlays over a given View. Pressing a button or cancel closes it first and
 * then tells a weakly held delegate. The version argument decides whether a tap outside closes it
 * silently. Application::reset() before each test clears any earlier overlays.
 */
#include "platform/ui/ShareSheet.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

struct RecordingDelegate : ShareSheetDelegate {
    std::vector<std::string> events;
    void buttonPressed(int index) override { events.push_back("button " + std::to_string(index)); }
    void cancelPressed() override { events.push_back("cancel"); }
};

class ShareSheetTest : public ::testing::Test {
protected:
    void SetUp() override { Application::reset(); }

    // The version is passed through so tests can vary the tap-outside behaviour.
    std::shared_ptr<ShareSheet> showSheet(double version) {
        auto sheet = std::make_shared<ShareSheet>("title", "cancel",
                                                  std::vector<ShareSheetButton>{{"a", "a.png"}, {"b", "b.png"}},
                                                  version);
        sheet->setDelegate(delegate);
        sheet->show(view);
        return sheet;
    }
    bool onScreen(const ShareSheet& sheet) const {
        // On screen means the sheet is the exact object at the top of Application's overlays.
        return Application::shared().topOverlay<ShareSheet>().get() == &sheet;
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<View> view = std::make_shared<View>();
};

TEST_F(ShareSheetTest, ShowPresentsOverTheView) {
    const auto sheet = showSheet(7.0);
    EXPECT_TRUE(onScreen(*sheet));
    EXPECT_EQ(sheet->shownIn(), view);
    EXPECT_EQ(sheet->buttons()[1].image, "b.png");
}

TEST_F(ShareSheetTest, ButtonsCloseTheSheetThenTellTheDelegate) {
    auto sheet = showSheet(7.0);
    // Index 2 is past the two buttons, so nothing closes and nothing is reported.
    EXPECT_FALSE(sheet->pressButton(2));  // no such button
    EXPECT_TRUE(sheet->pressButton(1));
    EXPECT_FALSE(onScreen(*sheet));
    // A closed sheet ignores cancel, so the delegate sees no second event from it.
    EXPECT_FALSE(sheet->pressCancel());  // already closed

    auto second = showSheet(7.0);
    EXPECT_TRUE(second->pressCancel());
    EXPECT_FALSE(onScreen(*second));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"button 1", "cancel"}));
}

TEST_F(ShareSheetTest, TapOutsideClosesSilentlyFromVersionSix) {
    struct Case {
        double version;
        bool closes;
    } const cases[] = {{5.1, false}, {5.99, false}, {6.0, true}, {7.0, true}, {8.1, true}};
    for (const auto& c : cases) {
        // Reset per case so the previous sheet cannot stay on top and hide the new one.
        Application::reset();
        const auto sheet = showSheet(c.version);
        // A tap on the panel itself never closes the sheet.
        EXPECT_FALSE(sheet->tapPanel());
        EXPECT_EQ(sheet->tapOutside(), c.closes) << c.version;
        EXPECT_EQ(onScreen(*sheet), !c.closes) << c.version;
    }
    // Closing by a tap outside sends the delegate nothing.
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(ShareSheetTest, DelegateIsHeldWeakly) {
    auto sheet = showSheet(7.0);
    std::weak_ptr<RecordingDelegate> watch = delegate;
    delegate.reset();
    // Expiry shows the sheet keeps no strong reference to its delegate.
    EXPECT_TRUE(watch.expired());
    // With the delegate gone the button still closes the sheet, and there is no one to notify.
    EXPECT_TRUE(sheet->pressButton(0));  // closes, nobody to tell
    EXPECT_FALSE(onScreen(*sheet));
}

}  // namespace
}  // namespace platform::ui
