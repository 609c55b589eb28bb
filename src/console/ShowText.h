#pragma once
// The state for a person: the same content as the JSON, as indented
// "name: value" lines. Arrays list their items with "-".
#include <string>

#include <nlohmann/json.hpp>

namespace console {

std::string showText(const nlohmann::json& value);

}  // namespace console
