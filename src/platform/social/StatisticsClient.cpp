#include "platform/social/StatisticsClient.h"

#include <memory>

#include "platform/core/Text.h"

namespace platform::social {

namespace {
std::mutex gMutex;
std::unique_ptr<StatisticsClient> gShared;

const char* onOff(bool value) { return value ? "on" : "off"; }
}  // namespace

StatisticsClient& StatisticsClient::shared() {
    std::lock_guard lock(gMutex);
    if (!gShared) gShared = std::make_unique<StatisticsClient>();
    return *gShared;
}

void StatisticsClient::reset() {
    std::lock_guard lock(gMutex);
    gShared = std::make_unique<StatisticsClient>();
}

void StatisticsClient::setCrashReportEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    settings_.crashReportEnabled = enabled;
}

void StatisticsClient::setChannelId(std::string channelId) {
    std::lock_guard lock(mutex_);
    settings_.channelId = std::move(channelId);
}

void StatisticsClient::setReportPolicy(ReportPolicy policy) {
    std::lock_guard lock(mutex_);
    settings_.reportPolicy = policy;
}

void StatisticsClient::setDebugOutput(bool enabled) {
    std::lock_guard lock(mutex_);
    settings_.debugOutput = enabled;
}

void StatisticsClient::setWifiOnly(bool wifiOnly) {
    std::lock_guard lock(mutex_);
    settings_.wifiOnly = wifiOnly;
}

void StatisticsClient::setSessionResumeInterval(double seconds) {
    std::lock_guard lock(mutex_);
    settings_.sessionResumeInterval = seconds;
}

void StatisticsClient::startWithAppKey(std::string_view appKey) {
    std::lock_guard lock(mutex_);
    settings_.appKey = SecretMark::of(appKey);
    settings_.started = true;
}

StatisticsSettings StatisticsClient::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

std::vector<std::string> StatisticsClient::stateLines() const {
    const StatisticsSettings s = settings();
    return {
        std::string("crash log: ") + onOff(s.crashReportEnabled),
        "channel id: " + describe(s.channelId),
        std::string("report policy: ") + reportPolicyName(s.reportPolicy),
        std::string("debug output: ") + onOff(s.debugOutput),
        std::string("wifi only: ") + onOff(s.wifiOnly),
        "session resume interval: " + formatDouble(s.sessionResumeInterval, 1) + " s",
        std::string("started: ") + (s.started ? "yes" : "no") + ", key " + s.appKey.text(),
    };
}

const char* reportPolicyName(ReportPolicy policy) {
    switch (policy) {
        case ReportPolicy::RealTime: return "real time";
        case ReportPolicy::Batch: return "batch";
        case ReportPolicy::OnceADay: return "once a day";
    }
    return "unknown";
}

}  // namespace platform::social
