/*
 * Keeps the usage-statistics settings that start-up hands over and turns them back into readable
 * lines. Each setter changes one field inside change(), under the lock, and the app key is stored
 * only as its SecretMark. reset() replaces the shared instance, so every setting returns to the
 * defaults of StatisticsSettings.
 */
#include "platform/social/StatisticsClient.h"

#include "platform/core/Text.h"
#include "platform/core/ProcessWide.h"

namespace platform::social {

namespace {
SharedInstance<StatisticsClient>& instance() {
    static SharedInstance<StatisticsClient> shared;
    return shared;
}

const char* onOff(bool value) { return value ? "on" : "off"; }
}  // namespace

StatisticsClient& StatisticsClient::shared() { return *instance().get(); }

void StatisticsClient::reset() { instance().reset(); }

void StatisticsClient::setCrashReportEnabled(bool enabled) {
    change([&](StatisticsSettings& s) { s.crashReportEnabled = enabled; });
}

void StatisticsClient::setChannelId(std::string channelId) {
    change([&](StatisticsSettings& s) { s.channelId = std::move(channelId); });
}

void StatisticsClient::setReportPolicy(ReportPolicy policy) {
    change([&](StatisticsSettings& s) { s.reportPolicy = policy; });
}

void StatisticsClient::setDebugOutput(bool enabled) {
    change([&](StatisticsSettings& s) { s.debugOutput = enabled; });
}

void StatisticsClient::setWifiOnly(bool wifiOnly) {
    change([&](StatisticsSettings& s) { s.wifiOnly = wifiOnly; });
}

void StatisticsClient::setSessionResumeInterval(double seconds) {
    change([&](StatisticsSettings& s) { s.sessionResumeInterval = seconds; });
}

// The key mark and the started flag change in one locked step, so a reader never sees one without
// the other.
void StatisticsClient::startWithAppKey(std::string_view appKey) {
    change([&](StatisticsSettings& s) {
        s.appKey = SecretMark::of(appKey);
        s.started = true;
    });
}

StatisticsSettings StatisticsClient::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

std::vector<std::string> StatisticsClient::stateLines() const {
    // Copies the settings under the lock through settings(), then formats the copy without holding
    // it.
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

// A value outside the three enumerators, such as a cast integer, falls through to "unknown".
const char* reportPolicyName(ReportPolicy policy) {
    switch (policy) {
        case ReportPolicy::RealTime: return "real time";
        case ReportPolicy::Batch: return "batch";
        case ReportPolicy::OnceADay: return "once a day";
    }
    return "unknown";
}

}  // namespace platform::social
