#pragma once
// The script that answers a page's WeChat log-in.
#include <map>
#include <optional>
#include <string>

namespace web {

// Hands a WeChat user record to the page ("" for no record).
std::string wxLoginParamsScript(const std::optional<std::map<std::string, std::string>>& record);

}  // namespace web
