#pragma once
// The state of the client as one JSON object: the page sets and their pages,
// bars, overlays, pasteboard, outside clients, log and clock. Reading it
// changes nothing (no view is built, no outside client is asked).
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "console/QQRecord.h"
#include "platform/ui/ViewController.h"

namespace console {

// What the console itself knows: the driver's WeChat answers and start-up time.
struct ConsoleFacts {
    bool wechatInstalled = true;
    bool wechatApi = true;
    std::optional<double> startupMs;
    // The run loop's clock reading when the client started; "clock" counts from it.
    double clockOrigin = 0;
    // The QQ commands' calls and the completions of the log-ins they start.
    std::shared_ptr<QQRecord> qq = std::make_shared<QQRecord>();
};

nlohmann::json pageJson(const std::shared_ptr<platform::ui::ViewController>& screen);
nlohmann::json stateJson(const ConsoleFacts& facts);

}  // namespace console
