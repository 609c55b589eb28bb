// The screen shown tells its views so, and the screen it replaces tells its own
// that they are no longer on screen: a web page runs visible only while shown.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

namespace {

using namespace platform::ui;

class RecordingView : public View {
public:
    std::vector<bool> heard;

protected:
    void shownOnScreenChanged(bool shown) override { heard.push_back(shown); }
};

// A screen whose view holds a recording view, as a page holds its web view.
class Screen : public ViewController {
public:
    std::shared_ptr<RecordingView> inner = std::make_shared<RecordingView>();

protected:
    std::shared_ptr<View> loadView() override {
        auto view = std::make_shared<View>();
        view->addSubview(inner);
        return view;
    }
};

TEST(ShownScreenTest, TheShownScreensViewsHearItAndTheReplacedOnesHearTheyAreNot) {
    auto first = std::make_shared<Screen>();
    auto second = std::make_shared<Screen>();
    auto tabs = TabBarController::create(49);
    tabs->setViewControllers({first, second});
    auto window = std::make_shared<Window>(platform::Rect{0, 0, 320, 480});
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    ASSERT_TRUE(platform::RunLoop::main().runUntilIdle());
    EXPECT_EQ(first->inner->heard, std::vector<bool>{true});
    EXPECT_TRUE(second->inner->heard.empty());

    tabs->setSelectedIndex(1);
    ASSERT_TRUE(platform::RunLoop::main().runUntilIdle());
    EXPECT_EQ(first->inner->heard, (std::vector<bool>{true, false}));
    EXPECT_EQ(second->inner->heard, std::vector<bool>{true});
}

}  // namespace
