/*
 * Provides the shared fixture for app-level tests. Each test gets a fresh temporary data directory
 * and a loopback server with stub pages, the domain list and an update description, and launch()
 * then starts a client process against them. Helpers run or advance the main run loop, find pages
 * on tab or launch navigation stacks, drive web views and bar buttons, and search the shared log.
 * SetUp must run before launch. TearDown drains the loop, drops the process and resets
 * process-wide state before the servers and directory go.
 */
#include "TestDevice.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

namespace testsupport {

// Every listed path answers with a small UTF-8 HTML page whose title and body are the path itself;
// any other path gets a page titled 'page'.
void serveTestSite(LoopbackServer& server) {
    auto page = [](const std::string& title) {
        Reply reply;
        reply.body = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body>" + title +
                     "</body></html>";
        return reply;
    };
    for (const char* path : {"/user/index.html", "/products/index.html", "/home/index.html", "/news/index.html",
                             "/share/index.html", "/lead/", "/home/account.html", "/news/detail.html"})
        server.route(path, page(path));
    Reply fallback = page("page");
    server.setDefault(fallback);
    // What every activation fetches: the built-in allow-list with the test site first,
    // and a description offering the installed version (no alert).
    Reply domains;
    domains.contentType = "text/plain; charset=utf-8";
    // Hosts are separated by '&'. launch() writes this same list into settings when a separate
    // update host is used.
    domains.body = "127.0.0.1&maps.example&qq.example&qlogo.example&pay.example";
    server.route("/iphone/domain.txt", domains);
    Reply update;
    update.contentType = "text/xml";
    update.body = "<info><update><version value=\"1.0.0\"/></update></info>";
    server.route("/update/iphone.xml", update);
}

void TestDevice::SetUp() {
    app::resetProcessWideState(true);
    // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable array. The data
    // directory is a child that is not created here, so TearDown can remove the whole temporary
    // directory through parent_path.
    char pattern[] = "/tmp/pandori-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    ASSERT_NE(made, nullptr);
    dataDir_ = std::filesystem::path(made) / "data";
    server_ = std::make_unique<LoopbackServer>();
    serveTestSite(*server_);
}

void TestDevice::TearDown() {
    // Drains pending loop work only while a process exists, and before that process is released.
    if (process_) idle();
    process_.reset();
    app::resetProcessWideState(true);
    server_.reset();
    updateServer_.reset();
    std::error_code ignored;
    // Errors are ignored, so a failed removal does not fail the test.
    std::filesystem::remove_all(dataDir_.parent_path(), ignored);
}

// Created on the first call and kept until TearDown; whether it exists changes how launch
// configures hosts.
LoopbackServer& TestDevice::separateUpdateHost() {
    if (!updateServer_) updateServer_ = std::make_unique<LoopbackServer>();
    return *updateServer_;
}

void TestDevice::launch(const std::string& modelName) {
    app::LaunchConfig config;
    config.settingsFile = std::filesystem::path(PANDORI_RESOURCES_DIR) / "settings.json";
    if (updateServer_) {
        const std::string site = "127.0.0.1:" + std::to_string(server_->port());
        settingsChanges_.update({{"siteHost", site},
                                 {"mainHost", site},
                                 {"updateHost", "127.0.0.1:" + std::to_string(updateServer_->port())},
                                 {"domainList", "127.0.0.1&maps.example&qq.example&qlogo.example&pay.example"}});
    }
    // Changes are merged over the shipped settings and written beside the data directory, inside
    // the temporary directory, and that copy is used instead. Without changes, the shipped file is
    // used as it is.
    if (!settingsChanges_.empty()) {
        std::ifstream shipped(config.settingsFile);
        auto merged = nlohmann::json::parse(shipped);
        merged.update(settingsChanges_);
        config.settingsFile = dataDir_.parent_path() / "settings.json";
        std::ofstream(config.settingsFile) << merged.dump();
    }
    config.resourcesDir = PANDORI_RESOURCES_DIR;
    config.dataDir = dataDir_;
    // The site is passed directly only when hosts do not come from the rewritten settings.
    if (!updateServer_) config.site = server_->baseUrl();
    config.modelName = modelName;
    config.manualClock = true;
    std::string error;
    process_ = app::ClientProcess::launch(config, error);
    ASSERT_TRUE(process_) << error;
}

// Fails the test if the main loop does not become idle within its limit of 20.0.
void TestDevice::idle() { ASSERT_TRUE(platform::RunLoop::main().runUntilIdle(20.0)); }

void TestDevice::advance(double seconds) { platform::RunLoop::main().advance(seconds); }

// tab indexes navTabItems with at(), which throws for a tab out of range. A depth below zero picks
// the top of the stack; an out-of-range depth, an empty tab or a page of another type gives null.
std::shared_ptr<QLBWebViewController> TestDevice::tabPage(int tab, int depth) const {
    const auto& nav = delegate()->navTabItems.at(static_cast<std::size_t>(tab));
    if (!nav) return nullptr;
    const auto& stack = nav->viewControllers();
    const auto index = depth < 0 ? static_cast<int>(stack.size()) - 1 : depth;
    if (index < 0 || index >= static_cast<int>(stack.size())) return nullptr;
    return std::dynamic_pointer_cast<QLBWebViewController>(stack[static_cast<std::size_t>(index)]);
}

std::shared_ptr<QLBLaunchWebViewController> TestDevice::launchPage(int depth) const {
    const auto& nav = delegate()->launchItem;
    if (!nav) return nullptr;
    const auto& stack = nav->viewControllers();
    const auto index = depth < 0 ? static_cast<int>(stack.size()) - 1 : depth;
    if (index < 0 || index >= static_cast<int>(stack.size())) return nullptr;
    return std::dynamic_pointer_cast<QLBLaunchWebViewController>(stack[static_cast<std::size_t>(index)]);
}

std::shared_ptr<platform::ui::ViewController> TestDevice::visible() const {
    auto window = platform::ui::Application::shared().keyWindow();
    return window ? window->visibleScreen() : nullptr;
}

// Navigates with type Other, unlike follow, which uses LinkClicked; the two helpers differ only in
// the navigation type the web view sees.
void TestDevice::bridge(const std::shared_ptr<QLBWebViewController>& page, const std::string& address) {
    page->webView()->navigate(address, platform::web::NavigationType::Other);
}

std::vector<std::string> TestDevice::logLines() const { return platform::Log::shared().lines(); }

bool TestDevice::logged(const std::string& line) const {
    const auto lines = logLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// --- Bridge and navigation helpers ---

void TestDevice::follow(const std::shared_ptr<QLBWebViewController>& page, const std::string& address) {
    page->webView()->navigate(address, platform::web::NavigationType::LinkClicked);
}

void TestDevice::bridge(const std::shared_ptr<QLBLaunchWebViewController>& page, const std::string& address) {
    page->webView()->navigate(address, platform::web::NavigationType::Other);
}

namespace {
// Returns false when the index is out of range or the item has no custom view; otherwise presses
// it.
bool pressItem(const platform::ui::BarItems& items, std::size_t index) {
    if (index >= items.size() || !items[index] || !items[index]->customView) return false;
    items[index]->customView->press();
    return true;
}
std::vector<std::string> itemImages(const platform::ui::BarItems& items) {
    std::vector<std::string> images;
    // A missing item or custom view gives an empty string, so positions still line up with the
    // bar.
    for (const auto& item : items) images.push_back(item && item->customView ? item->customView->backgroundImage() : "");
    return images;
}
}  // namespace

bool TestDevice::pressLeftItem(platform::ui::ViewController& screen, std::size_t index) {
    const auto items = screen.navigationItem().leftItems;  // a press may rebuild the bar
    return pressItem(items, index);
}

bool TestDevice::pressRightItem(platform::ui::ViewController& screen, std::size_t index) {
    const auto items = screen.navigationItem().rightItems;
    return pressItem(items, index);
}

std::vector<std::string> TestDevice::leftItemImages(const platform::ui::ViewController& screen) {
    return itemImages(screen.navigationItem().leftItems);
}

std::vector<std::string> TestDevice::rightItemImages(const platform::ui::ViewController& screen) {
    return itemImages(screen.navigationItem().rightItems);
}

// Counts lines that contain part anywhere, not only exact matches.
std::size_t TestDevice::logCount(const std::string& part) const {
    const auto lines = logLines();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

// Uses the name localhost with the site server's port.
std::string TestDevice::siteOnLocalhost(const std::string& path) const {
    return "http://localhost:" + std::to_string(server_->port()) + path;
}

// Launches with the default model, lets start-up settle and returns the top page of tab 2.
std::shared_ptr<QLBWebViewController> TestDevice::launchToHome() {
    launch();
    idle();
    return tabPage(2);
}

// --- end of bridge and navigation helpers ---

}  // namespace testsupport
