/*
 * Builds a static settings table from the storyboard layout, with one cell per row; the two known
 * outlets get their detail labels wired up. On load it fills in the notification state and the app
 * version, and appearing hides the tab bar. A tap acts by row index: update check, cache clear,
 * about page, or feedback. The cache clear runs on a global queue, and its panel is hidden later
 * on the main run loop.
 */
#include "web/SettingsViewController.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/device/DeviceInfo.h"
#include "platform/runloop/GlobalQueue.h"
#include "platform/runloop/RunLoop.h"
#include "platform/social/FeedbackScreen.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressPanels.h"
#include "services/ServiceSettings.h"
#include "services/SiteAddress.h"
#include "web/FilteredWebCache.h"
#include "web/RootTabBar.h"
#include "web/QLBWebViewController.h"

namespace ui = platform::ui;

namespace {

// Only the row index is matched, never the section. Row 2 of any section starts the update check.
enum SettingsRow { RowCheckUpdate = 2, RowClearCache = 3, RowAbout = 4, RowFeedback = 5 };

}  // namespace

void pushSettingsScreen(ui::NavigationController& navigation) {
    // If the storyboard cannot be read, nothing is pushed.
    if (auto screen = SettingsViewController::instantiateFromStoryboard()) navigation.push(screen, true);
}

std::shared_ptr<ui::View> SettingsViewController::loadView() {
    auto view = TableViewController::loadView();
    // This relies on the base's view being a TableView.
    auto& table = static_cast<ui::TableView&>(*view);
    for (const auto& section : layout_) {
        auto& cells = table.sections.emplace_back();
        for (const auto& row : section) {
            auto cell = std::make_shared<ui::TableCell>(row.text);
            if (row.outlet) {
                cell->detailLabel = std::make_shared<ui::Label>();
                cell->addSubview(cell->detailLabel);
                // Only these two outlet names are stored, as weak references. The cells own the
                // labels. Any other outlet name gets a label with no field.
                if (*row.outlet == "labelCurVer") labelCurVer = cell->detailLabel;
                if (*row.outlet == "labelMessage") labelMessage = cell->detailLabel;
            }
            table.addSubview(cell);
            cells.push_back(std::move(cell));
        }
    }
    return view;
}

void SettingsViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    auto& item = navigationItem();
    item.hidesBackButton = true;
    item.title = "设置";
    item.leftItems = {ui::makeImageBarItem("back.png", {0, 0, 44, 30},
                                           [weak = std::weak_ptr(std::static_pointer_cast<SettingsViewController>(
                                                shared_from_this()))] {
                                               if (const auto self = weak.lock()) self->handleGobackButton();
                                           })};

    const double systemVersion = platform::device::DeviceInfo::current().systemVersionNumber();
    // From system 7 the table is shifted up by 20.
    if (systemVersion >= 7) tableView()->contentInset = {-20, 0, 0, 0};

    const auto& application = ui::Application::shared();
    // From system 8 the user notification types are read, otherwise the remote ones. Any nonzero
    // value shows 已开启.
    const unsigned types = systemVersion >= 8 ? application.currentUserNotificationTypes()
                                              : application.enabledRemoteNotificationTypes();
    if (const auto label = labelMessage.lock()) label->setText(types != 0 ? "已开启" : "未开启");
    if (const auto label = labelCurVer.lock()) label->setText("当前版本: " + platform::store::Bundle::main().version());
}

void SettingsViewController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    if (const auto tabs = web::rootTabBarController()) tabs->setTabBarHidden(true);
}

void SettingsViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& path) {
    switch (path.row) {
        case RowCheckUpdate: checkUpdate(); break;
        case RowClearCache: clearCache(); break;
        case RowAbout: openAboutPage(); break;
        case RowFeedback: openFeedback(); break;
        default: break;
    }
    // Every tap is deselected without animation, including taps on unmatched rows.
    table.deselectRow(path, false);
}

void SettingsViewController::openAboutPage() {
    const auto navigation = navigationController();
    if (!navigation) return;
    auto page = QLBWebViewController::create();
    // The about page opens with back and share buttons.
    page->url = services::mobileSiteRoot() + "/news/detail.html?id=11";
    page->strTitle = "关于Pandori";
    page->nTitlePos = TitlePosBackShare;
    navigation->push(page, false);
}

void SettingsViewController::openFeedback() {
    const auto navigation = navigationController();
    if (!navigation) return;
    navigation->push(std::make_shared<platform::social::FeedbackScreen>(platform::social::FeedbackScreen::kLayoutName,
                                                                        services::serviceSettings().feedbackAppKey),
                     true);
}

void SettingsViewController::clearCache() {
    auto panel = ui::showPanel(view(), ui::ProgressPanel::Mode::Ring, "正在清除...");
    const auto weak = std::weak_ptr(std::static_pointer_cast<SettingsViewController>(shared_from_this()));
    // The cache is cleared off the main thread. The panel is held strongly until the work ends.
    platform::dispatchGlobal([panel, weak] {
        resetURLCache();
        auto screen = weak.lock();
        // If the screen is gone, the label is not changed and no hide is scheduled.
        if (!screen) return;
        // The panel's label may be set from any thread.
        panel->setLabelText("清除完成");
        screen->hideHUDAfterSeconds(1.0);
        // The screen is released on the main thread, never here.
        platform::RunLoop::main().post([screen = std::move(screen)] {});
    });
}

void SettingsViewController::hideHUDAfterSeconds(double seconds) {
    // The delay is cut to whole nanoseconds. For example, 1.5 stays 1.5 and 1.0000000004 becomes
    // 1.0.
    const double delay = std::trunc(seconds * 1e9) / 1e9;
    platform::RunLoop::main().schedule(
        delay, [weak = std::weak_ptr(std::static_pointer_cast<SettingsViewController>(shared_from_this()))] {
            // Whichever panel is on top of the view when the delay ends is the one hidden.
            if (const auto self = weak.lock()) ui::hideTopPanel(*self->view());
        });
}

void SettingsViewController::handleGobackButton() {
    if (const auto navigation = navigationController()) navigation->pop(false);
}
