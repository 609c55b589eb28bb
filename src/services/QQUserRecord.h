#pragma once
// Values of the QQ user record as text, the way the platform describes them.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace services {

// A text unchanged; a number in its shortest form; true/false as "1"/"0";
// null as "<null>"; lists and maps as compact JSON.
std::string textForm(const nlohmann::ordered_json& value);

// The text of an entry; none when it is missing or null.
std::optional<std::string> userRecordText(const nlohmann::ordered_json& record, const std::string& key);

}  // namespace services
