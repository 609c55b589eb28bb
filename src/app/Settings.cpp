#include "app/Settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/net/Url.h"

namespace app {

namespace {

bool readText(const nlohmann::json& object, const char* key, std::string& into, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty()) {
        error = std::string("missing or empty text setting \"") + key + "\"";
        return false;
    }
    into = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<Settings> Settings::load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the file";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const auto json = nlohmann::json::parse(text.str(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    Settings s;
    const bool ok = readText(json, "siteHost", s.siteHost, error) && readText(json, "mainHost", s.mainHost, error) &&
                    readText(json, "updateHost", s.updateHost, error) && readText(json, "domainList", s.domainList, error) &&
                    readText(json, "statisticsAppKey", s.statisticsAppKey, error) &&
                    readText(json, "statisticsChannelId", s.statisticsChannelId, error) &&
                    readText(json, "shareAppKey", s.shareAppKey, error) && readText(json, "wechatAppId", s.wechatAppId, error) &&
                    readText(json, "wechatAppSecret", s.wechatAppSecret, error) && readText(json, "qqAppId", s.qqAppId, error) &&
                    readText(json, "qzoneAppKey", s.qzoneAppKey, error) && readText(json, "pushAccessId", s.pushAccessId, error) &&
                    readText(json, "pushAccessKey", s.pushAccessKey, error) &&
                    readText(json, "installedVersion", s.installedVersion, error) &&
                    readText(json, "qqLoginHost", s.qqLoginHost, error) &&
                    readText(json, "feedbackAppKey", s.feedbackAppKey, error);
    if (!ok) return std::nullopt;
    if (json.contains("qqLoginScheme") && !readText(json, "qqLoginScheme", s.qqLoginScheme, error)) return std::nullopt;
    if (s.qqLoginScheme != "http" && s.qqLoginScheme != "https") {
        error = "\"qqLoginScheme\" must be \"http\" or \"https\"";
        return std::nullopt;
    }
    return s;
}

bool Settings::overrideSite(const std::string& siteAddress, std::string& error) {
    const auto url = platform::net::Url::parse(siteAddress);
    if (!url || url->scheme() != "http" || !url->hasHost()) {
        error = "--site needs an address like http://127.0.0.1:8080";
        return false;
    }
    const std::string host = url->host() + (url->port() ? ":" + std::to_string(*url->port()) : "");
    siteHost = mainHost = updateHost = host;
    const auto firstEnd = domainList.find('&');
    domainList = url->host() + (firstEnd == std::string::npos ? "" : domainList.substr(firstEnd));
    return true;
}

}  // namespace app
