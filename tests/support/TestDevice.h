#pragma once
// The test device: the whole client started fresh for each test, on a manual
// clock, against a small test site on the loopback server. Every process-wide
// value is reset before and after, so each test starts as a fresh process.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <memory>
#include <string>

#include "app/ClientProcess.h"
#include "http/LoopbackServer.h"
#include "platform/web/WebView.h"
#include "web/QLBLaunchWebViewController.h"
#include "web/QLBWebViewController.h"

namespace testsupport {

// The pages of the test site: every tab page, the launch page, the account
// page, and /page/<anything>.html, each a small HTML document.
void serveTestSite(LoopbackServer& server);

class TestDevice : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the client; "iPhone Simulator" starts with the five tabs.
    void launch(const std::string& modelName = "iPhone Simulator");
    // Runs the main loop until all work, background loads included, is done.
    void idle();
    void advance(double seconds);

    std::shared_ptr<LQAppDelegate> delegate() const { return process_->delegate(); }
    std::shared_ptr<QLBWebViewController> tabPage(int tab, int depth = -1) const;
    std::shared_ptr<QLBLaunchWebViewController> launchPage(int depth = -1) const;
    // The screen the user sees.
    std::shared_ptr<platform::ui::ViewController> visible() const;

    // The page sends a bridge address (after its own document has loaded).
    void bridge(const std::shared_ptr<QLBWebViewController>& page, const std::string& address);
    std::string site(const std::string& path) const { return server_->url(path); }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    std::vector<std::string> logLines() const;
    bool logged(const std::string& line) const;

    // --- Bridge and navigation helpers (bridge, title bar, launch and share suites) ---
    // The page follows a link the user tapped.
    void follow(const std::shared_ptr<QLBWebViewController>& page, const std::string& address);
    // The launch page sends a bridge address.
    void bridge(const std::shared_ptr<QLBLaunchWebViewController>& page, const std::string& address);
    // The test site's address without its port, as "newopen" builds it from a page's own address.
    // Taps a bar button of a screen's navigation item; false when there is none at that place.
    static bool pressLeftItem(platform::ui::ViewController& screen, std::size_t index);
    static bool pressRightItem(platform::ui::ViewController& screen, std::size_t index);
    // The background images of a screen's bar buttons, left or right, in order.
    static std::vector<std::string> leftItemImages(const platform::ui::ViewController& screen);
    static std::vector<std::string> rightItemImages(const platform::ui::ViewController& screen);
    std::size_t logCount(const std::string& part) const;
    // The test site's address on host "localhost", which the allow-list does not hold.
    std::string siteOnLocalhost(const std::string& path) const;
    // Starts with the five tabs and returns the home tab's root page once loaded.
    std::shared_ptr<QLBWebViewController> launchToHome();
    // --- end of bridge and navigation helpers ---

    // Gives the update host (the domain list's) a server of its own, so the next
    // launch sees two hosts: the test site on the mobile and main web hosts, this
    // one on the update host. Both listen on 127.0.0.1.
    LoopbackServer& separateUpdateHost();

    std::unique_ptr<LoopbackServer> server_;
    std::unique_ptr<LoopbackServer> updateServer_;
    std::unique_ptr<app::ClientProcess> process_;
    // Settings that the next launch takes over the shipped settings file's.
    nlohmann::json settingsChanges_ = nlohmann::json::object();

private:
    std::filesystem::path dataDir_;
};

}  // namespace testsupport
