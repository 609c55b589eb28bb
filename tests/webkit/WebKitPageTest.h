#pragma once
// The client on the WebKit engine against the loopback server: a test serves
// real pages with their own scripts and runs the main loop (WebKit included)
// until what it waits for holds. Every wait is bounded.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/TestDevice.h"
#include "support/process/ProcessTree.h"
#include "platform/runloop/RunLoop.h"
#include "platform/web/webkit/WebKitRuntime.h"

namespace testsupport {

// Ends the test program when one test runs far beyond any of its bounded waits,
// naming the test, so a hang shows where it is instead of running into the runner's limit.
class TestWatchdog {
public:
    explicit TestWatchdog(double seconds)
        : thread_([this, seconds] {
              std::unique_lock lock(mutex_);
              if (done_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return finished_; })) return;
              const auto* test = testing::UnitTest::GetInstance()->current_test_info();
              std::cerr << "watchdog: " << (test ? std::string(test->test_suite_name()) + "." + test->name() : "a test")
                        << " ran over " << seconds << " s; ending the program" << std::endl;
              std::abort();
          }) {}
    ~TestWatchdog() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        thread_.join();
    }
    TestWatchdog(const TestWatchdog&) = delete;
    TestWatchdog& operator=(const TestWatchdog&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread thread_;  // last: starts once the members above exist
};

class WebKitPageTest : public TestDevice {
protected:
    static constexpr platform::web::webkit::EngineTimeouts kTimeouts{.script = 5.0, .load = 15.0};

    void SetUp() override {
        watchdog_ = std::make_unique<TestWatchdog>(120.0);
        TestDevice::SetUp();
        useTimeouts(kTimeouts);
    }

    void TearDown() override {
        // What the client logged tells why a page did not get where it should.
        if (HasFailure())
            for (const auto& line : logLines()) std::cerr << "  log: " << line << "\n";
        TestDevice::TearDown();
        watchdog_.reset();
    }

    // Starts the engine (once per process) with these time-outs for what follows.
    void useTimeouts(platform::web::webkit::EngineTimeouts timeouts) {
        std::string error;
        if (!platform::web::webkit::installWebKitEngine(error, timeouts)) GTEST_SKIP() << error;
    }

    static std::string document(const std::string& script, const std::string& body = "") {
        return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><script>" + script + "</script></head><body>" +
               body + "</body></html>";
    }

    // The home page of the test site, with a script.
    void homePage(const std::string& script, const std::string& body = "") {
        server_->route("/home/index.html", Reply{.body = document(script, body)});
    }

    // Runs the main loop until `done` holds or `seconds` pass.
    static bool waitFor(const std::function<bool()>& done, double seconds = 15.0) {
        auto& loop = platform::RunLoop::main();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            loop.runOnePass();
            if (done()) return true;
            loop.waitForWork(0.05);
        }
        return done();
    }

    std::shared_ptr<QLBWebViewController> launchHome() {
        launch("iPhone Simulator");
        auto home = tabPage(2);
        EXPECT_TRUE(waitFor([&] { return shows(*home, "/home/index.html"); }));
        return home;
    }

    // The page shows the site's document at `path` and loads nothing more.
    bool shows(QLBWebViewController& page, const std::string& path) const {
        return page.webView()->documentUrl() == site(path) && !page.webView()->loading();
    }

    static bool showsOfflinePage(QLBWebViewController& page) {
        const auto shown = page.webView()->documentUrl().value_or("");
        return shown.starts_with("file:") && !page.webView()->loading();
    }

    static bool ranWithResult(QLBWebViewController& page, const std::string& script, const std::string& result) {
        const auto& scripts = page.webView()->evaluatedScripts();
        const auto& results = page.webView()->scriptResults();
        for (std::size_t i = 0; i < scripts.size(); ++i)
            if (scripts[i] == script && results[i] == result) return true;
        return false;
    }

    bool loggedPart(const std::string& part) const { return logCount(part) > 0; }

    // Kills the web processes that finished starting (they have loaded our extension):
    // WebKit ends the client itself when a process it is still launching dies. How many.
    static std::size_t killWebProcesses() {
        std::size_t killed = 0;
        for (const auto& process : descendantProcesses(getpid(), "WebKitWebProces"))
            if (mapsLibrary(process.pid, "pandori_web_extension")) killed += ::kill(process.pid, SIGKILL) == 0 ? 1 : 0;
        return killed;
    }

private:
    // Whether the process has a library whose path holds `name` mapped.
    static bool mapsLibrary(pid_t pid, const std::string& name) {
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        for (std::string line; std::getline(maps, line);)
            if (line.find(name) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<TestWatchdog> watchdog_;
};

}  // namespace testsupport
