#pragma once
// Simulated usage-statistics client: keeps the settings start-up hands it so
// the console and tests can read them back. The key is kept only masked.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/social/SecretMark.h"

namespace platform::social {

enum class ReportPolicy { RealTime, Batch, OnceADay };

struct StatisticsSettings {
    bool crashReportEnabled = true;
    std::optional<std::string> channelId;
    ReportPolicy reportPolicy = ReportPolicy::Batch;
    bool debugOutput = false;
    bool wifiOnly = false;
    double sessionResumeInterval = 30;
    bool started = false;
    SecretMark appKey;
};

class StatisticsClient {
public:
    static StatisticsClient& shared();
    static void reset();

    void setCrashReportEnabled(bool enabled);
    void setChannelId(std::string channelId);
    void setReportPolicy(ReportPolicy policy);
    void setDebugOutput(bool enabled);
    void setWifiOnly(bool wifiOnly);
    void setSessionResumeInterval(double seconds);
    void startWithAppKey(std::string_view appKey);

    StatisticsSettings settings() const;
    // One "name: value" line per setting, key masked.
    std::vector<std::string> stateLines() const;

private:
    template <class Change>
    void change(Change&& apply) {
        std::lock_guard lock(mutex_);
        apply(settings_);
    }

    mutable std::mutex mutex_;
    StatisticsSettings settings_;
};

const char* reportPolicyName(ReportPolicy policy);

}  // namespace platform::social
