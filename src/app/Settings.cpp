/*
 * Reads the client's settings from a JSON file, checks them, and can point the hosts at another
 * site. load reads the whole file, parses it without exceptions, and fills a Settings through
 * per-key readers that stop at the first failure and write the reason into error. It then checks
 * the QQ log-in scheme and the four host fields. overrideSite checks an address that must carry
 * only scheme, host and port, then rewrites the three hosts and the domain list's first entry.
 */
#include "app/Settings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/HostText.h"
#include "platform/net/Url.h"

namespace app {

namespace {

// A required text setting: a missing key, a value that is not a string, or an empty string all
// fail, and the error names the key.
bool readText(const nlohmann::json& object, const char* key, std::string& into, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get<std::string>().empty()) {
        error = std::string("missing or empty text setting \"") + key + "\"";
        return false;
    }
    into = it->get<std::string>();
    return true;
}

// Host settings go into addresses and headers: only host text is taken.
bool checkHosts(const Settings& s, std::string& error) {
    // The four hosts are checked in this fixed order, so the error names the first one that fails.
    for (const auto& [name, value] : {std::pair{"siteHost", &s.siteHost}, std::pair{"mainHost", &s.mainHost},
                                      std::pair{"updateHost", &s.updateHost}, std::pair{"qqLoginHost", &s.qqLoginHost}}) {
        if (app::isHostText(*value)) continue;
        error = std::string("setting \"") + name + "\" is no host (letters, digits, \"-\" and \".\", optionally :PORT)";
        return false;
    }
    return true;
}

// The reason an address cannot be a site, or "" when it can.
std::string siteProblem(const std::string& address, const std::optional<platform::net::Url>& url) {
    if (!url || url->scheme() != "http" || !url->hasHost()) return "--site needs an address like http://127.0.0.1:8080";
    const auto authority = address.substr(7, address.find_first_of("/?#", 7) - 7);
    if (authority.find('@') != std::string::npos) return "--site must not name a user";
    // A port given as 0 is refused; an address without a port passes this check.
    if (url->port() && *url->port() == 0) return "--site needs a port from 1 to 65535, not 0";
    if (!(url->path().empty() || url->path() == "/") || url->query() || url->fragment())
        return "--site takes only scheme, host and port, no path, query or fragment";
    if (!app::isHostText(url->host())) return "--site has no valid host name";
    return "";
}

// An optional scheme: a missing key keeps the default "http", and any present value other than
// exactly "http" or "https" fails.
bool readScheme(const nlohmann::json& object, const char* key, std::string& into, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_string() || (*it != "http" && *it != "https")) {
        error = std::string("setting \"") + key + "\" must be \"http\" or \"https\"";
        return false;
    }
    into = it->get<std::string>();
    return true;
}

bool readTimeout(const nlohmann::json& object, const char* key, double& into, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    // The negated comparison refuses zero and negatives; exactly 300 seconds is accepted, 300.5 is
    // not.
    if (!it->is_number() || !(it->get<double>() > 0) || it->get<double>() > Settings::kMaxFetchTimeoutSeconds) {
        error = std::string("setting \"") + key + "\" must be a number of seconds above 0 and at most " +
                std::to_string(static_cast<int>(Settings::kMaxFetchTimeoutSeconds));
        return false;
    }
    into = it->get<double>();
    return true;
}

// An optional list whose entries are appended to `into`. One entry that is not a string, or is
// empty, fails the whole key.
bool readTextList(const nlohmann::json& object, const char* key, std::vector<std::string>& into, std::string& error) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_array()) {
        error = std::string("setting \"") + key + "\" must be a list of texts";
        return false;
    }
    for (const auto& entry : *it) {
        if (!entry.is_string() || entry.get<std::string>().empty()) {
            error = std::string("setting \"") + key + "\" must be a list of texts";
            return false;
        }
        into.push_back(entry.get<std::string>());
    }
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
    // The && chain stops at the first reader that fails, so error holds only that reader's
    // message.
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
                    readText(json, "feedbackAppKey", s.feedbackAppKey, error) &&
                    readScheme(json, "updateScheme", s.updateScheme, error) &&
                    readScheme(json, "domainListScheme", s.domainListScheme, error) &&
                    readTimeout(json, "fetchTimeoutSeconds", s.fetchTimeoutSeconds, error) &&
                    readTextList(json, "returningSourceApplications", s.returningSourceApplications, error);
    if (!ok) return std::nullopt;
    // qqLoginScheme is read only when present, and readText still refuses it when empty. The
    // scheme check below runs either way, and the default "http" passes it.
    if (json.contains("qqLoginScheme") && !readText(json, "qqLoginScheme", s.qqLoginScheme, error)) return std::nullopt;
    if (s.qqLoginScheme != "http" && s.qqLoginScheme != "https") {
        error = "\"qqLoginScheme\" must be \"http\" or \"https\"";
        return std::nullopt;
    }
    if (!checkHosts(s, error)) return std::nullopt;
    return s;
}

bool Settings::overrideSite(const std::string& siteAddress, std::string& error) {
    const auto url = platform::net::Url::parse(siteAddress);
    if (const auto problem = siteProblem(siteAddress, url); !problem.empty()) {
        error = problem;
        return false;
    }
    const std::string host = url->host() + (url->port() ? ":" + std::to_string(*url->port()) : "");
    siteHost = mainHost = updateHost = host;
    const auto firstEnd = domainList.find('&');
    domainList = url->host() + (firstEnd == std::string::npos ? "" : domainList.substr(firstEnd));
    return true;
}

}  // namespace app
