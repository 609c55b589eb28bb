#pragma once
// The share information a page hands over, the share targets and the WeChat
// log-in answer.
#include <functional>
#include <map>
#include <string>

#include "platform/core/Text.h"

namespace services {

// The share service client's own target codes, passed to it as they stand.
enum ShareTarget : int {
    ShareTargetWeixinSession = 22,
    ShareTargetWeixinTimeline = 23,
    ShareTargetQQSpace = 6,
    ShareTargetQQ = 24,
};

struct ShareInfo {
    platform::OptString strShareImg;    // an address or a local file path
    platform::OptString strShareText;
    platform::OptString strShareLink;
    platform::OptString strShareTitle;

    friend bool operator==(const ShareInfo&, const ShareInfo&) = default;
};

// A copy of the raw WeChat user record ("nickname", "openid", "unionid", "headimgurl", ...).
using WeixinLoginData = std::map<std::string, std::string>;
using WeixinLoginHandler = std::function<void(WeixinLoginData)>;

// Missing, "" or exactly "null" (case-sensitive).
inline bool isEmptyShareValue(const platform::OptString& value) {
    return !value || value->empty() || *value == "null";
}

}  // namespace services
