#pragma once
// What the services take from the build settings: the QQ application id, the
// QQ log-in web host's root ("http://host", scheme from the settings), the
// address of the update description (the one the activation fetches, scheme
// included), the feedback service's key and the time-out of a background
// fetch. Set at start-up; tests set their own. Keys are never logged.
#include <string>

namespace services {

struct ServiceSettings {
    std::string qqAppId;
    std::string qqLoginRoot = "http://qq.pandori.example";
    std::string updateInfoAddress = "http://www.pandori.example/update/iphone.xml";
    std::string feedbackAppKey;
    double fetchTimeoutSeconds = 30;
};

const ServiceSettings& serviceSettings();
void setServiceSettings(ServiceSettings settings);

}  // namespace services
