#pragma once
// The screen as a person sees it, from the state: status bar, navigation bar,
// the page on top (address, document, progress, refresh), the tab bar, what
// lies over the page (alerts, share sheet, photo browser, status panels), the pasteboard, the
// last log lines, then the other tabs one line each. Text from pages is escaped.
#include <string>

#include <nlohmann/json.hpp>

namespace console {

// How many of the last log lines the screen shows.
inline constexpr std::size_t kShownLogLines = 5;

std::string showText(const nlohmann::json& state);

}  // namespace console
