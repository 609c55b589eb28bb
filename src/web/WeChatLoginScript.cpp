/*
 * Turns an optional WeChat user record into a javascript: address that calls the page's
 * wx_login_params. The record's four fields go in as one percent-escaped JSON text.
 */
#include "web/WeChatLoginScript.h"

#include "platform/core/Text.h"
#include "platform/core/JsonEscape.h"
#include "web/PercentCoding.h"

namespace web {

std::string wxLoginParamsScript(const std::optional<std::map<std::string, std::string>>& record) {
    std::string text;
    if (record) {
        auto field = [&](const char* key) {
            auto it = record->find(key);
            // Values are JSON-escaped so no record can break out of its string.
            return it == record->end() ? platform::describe(std::nullopt) : platform::jsonEscape(it->second);
        };
        const std::string json = "{\"nickname\":\"" + field("nickname") + "\",\"openid\":\"" + field("openid") +
                                 "\",\"unionid\":\"" + field("unionid") + "\",\"headimgurl\":\"" + field("headimgurl") + "\"}";
        // Without a record, text stays empty and the page gets wx_login_params("").
        text = addPercentEscapes(json);
    }
    return "javascript:wx_login_params(\"" + text + "\")";
}

}  // namespace web
