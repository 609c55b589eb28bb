/*
 * Turns JSON values into record text. A lookup gives none for a non-object record, a missing key
 * or a null entry.
 */
#include "services/QQUserRecord.h"

namespace services {

std::string textForm(const nlohmann::ordered_json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "1" : "0";
    if (value.is_null()) return "<null>";
    return value.dump();
}

std::optional<std::string> userRecordText(const nlohmann::ordered_json& record, const std::string& key) {
    if (!record.is_object()) return std::nullopt;
    const auto it = record.find(key);
    // A null entry gives none here, never textForm's "<null>".
    if (it == record.end() || it->is_null()) return std::nullopt;
    return textForm(*it);
}

}  // namespace services
