#pragma once
// The build-time settings of the client: site hosts, the built-in domain list,
// the outside services' keys, ids and secrets. Read from one JSON file at start.
// Secrets are never logged or shown.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Settings {
    std::string siteHost;        // the mobile site (its root address: services/SiteAddress.h)
    std::string mainHost;        // the main web host (update description)
    std::string updateHost;      // the update host (domain list)
    std::string domainList;      // built-in allow-list, entries joined by "&"
    std::string statisticsAppKey;
    std::string statisticsChannelId;
    std::string shareAppKey;
    std::string wechatAppId;
    std::string wechatAppSecret;
    std::string qqAppId;
    std::string qzoneAppKey;
    std::string pushAccessId;
    std::string pushAccessKey;
    std::string installedVersion;
    std::string qqLoginHost;            // the QQ log-in web host
    std::string qqLoginScheme = "http";  // "http" or "https"
    std::string feedbackAppKey;
    // Scheme of the update-description and domain-list endpoints: "http" (the
    // default) or "https".
    std::string updateScheme = "http";
    std::string domainListScheme = "http";
    // Time-out of each background fetch, in seconds (default 30).
    double fetchTimeoutSeconds = 30;
    // A longer wait for one document is a mistake in the file, refused at start.
    static constexpr double kMaxFetchTimeoutSeconds = 300;
    // Identifiers of the applications whose returning URLs reach the share
    // service client and the QQ clients when the platform names the source.
    std::vector<std::string> returningSourceApplications;

    // Reads and checks the file; on failure `error` says what is wrong.
    static std::optional<Settings> load(const std::filesystem::path& file, std::string& error);

    // Points the client at another site ("http://127.0.0.1:8080"): the mobile,
    // main and update hosts become that host, and so does the domain list's first
    // entry (the service's own domain). False when the address is no http site.
    bool overrideSite(const std::string& siteAddress, std::string& error);

    // The QQ log-in web host's root, e.g. "http://qq.example", no trailing slash.
    std::string qqLoginRoot() const { return qqLoginScheme + "://" + qqLoginHost; }
    // The update description on the main web host and the domain list on the update host.
    std::string updateDescriptionAddress() const { return updateScheme + "://" + mainHost + "/update/iphone.xml"; }
    std::string domainListAddress() const { return domainListScheme + "://" + updateHost + "/iphone/domain.txt"; }
};

}  // namespace app
