#pragma once
// Readers of command arguments. Each gives a value, or none with `error` set.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/PageParts.h"
#include "platform/ui/ViewController.h"

namespace console {

std::optional<long long> readInteger(const std::string& text, std::string& error);
// KEY=VALUE words in order, values percent-decoded ("nickname=A%20B").
std::optional<std::vector<std::pair<std::string, std::string>>> readKeyValues(const std::vector<std::string>& words,
                                                                            std::string& error);
// Locale-independent decimal number.
std::optional<double> readNumber(const std::string& text, std::string& error);
std::optional<bool> readYesNo(const std::string& text, std::string& error);
// A PAGE word resolved to the screen it addresses.
std::shared_ptr<platform::ui::ViewController> readScreen(const std::string& text, std::string& error);
// A PAGE word resolved to a page container (tab page or launch page).
std::optional<PageParts> readContainer(const std::string& text, std::string& error);

}  // namespace console
