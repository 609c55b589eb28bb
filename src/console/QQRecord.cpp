#include "console/QQRecord.h"

#include "platform/core/KeepLatest.h"

namespace console {

using nlohmann::json;

void QQRecord::addCall(nlohmann::json call) { platform::keepLatest(calls_, std::move(call), kKept); }

void QQRecord::addCompletion(bool loggedIn, const std::optional<QQLoginData>& data) {
    platform::keepLatest(completions_, {{"loggedIn", loggedIn}, {"data", data ? json(*data) : json(nullptr)}}, kKept);
}

void QQRecord::addTo(json& qq) const {
    qq["calls"] = json(calls_);
    qq["completions"] = json(completions_);
}

std::string withTokenHidden(const std::string& loginUrl) {
    // The log-in text is the only "&qqlogin=" of the address (the values before it
    // have "&" and "=" escaped). Its token stands between quotes, escaped twice:
    // every "%" of its text is followed by "25", so the closing quote's "%22" ends it.
    static const std::string kBefore = "&qqlogin=%7B%22token%22:%22";
    static const std::string kAfter = "%22";
    const auto start = loginUrl.find(kBefore);
    if (start == std::string::npos) return loginUrl;
    const auto from = start + kBefore.size();
    const auto end = loginUrl.find(kAfter, from);
    if (end == std::string::npos) return loginUrl.substr(0, from) + "[token hidden]";
    return loginUrl.substr(0, from) + "[token hidden]" + loginUrl.substr(end);
}

}  // namespace console
