/*
 * Turns command words into typed values. Each reader returns a value, or nothing with error set,
 * so callers can pass one error string through. readScreen resolves a page word with the
 * page-address parser and resolver. readContainer builds on it and also requires the screen to be
 * a web page container.
 */
#include "console/ArgReaders.h"

#include <charconv>
#include <cmath>

#include "console/PageAddress.h"
#include "web/PercentCoding.h"

namespace console {

std::optional<std::vector<std::pair<std::string, std::string>>> readKeyValues(const std::vector<std::string>& words,
                                                                            std::string& error) {
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& word : words) {
        const auto eq = word.find('=');
        // The split is on the first "=", so later "=" signs stay in the value. An "=" at position
        // 0 means an empty key and fails, but an empty value, as in "name=", is kept.
        if (eq == std::string::npos || eq == 0) {
            error = "expected KEY=VALUE, not '" + word + "'";
            return std::nullopt;
        }
        const auto value = web::decodeFromPercentEscapeString(word.substr(eq + 1));
        if (!value) {
            error = "bad percent escape in '" + word + "'";
            return std::nullopt;
        }
        pairs.emplace_back(word.substr(0, eq), *value);
    }
    return pairs;
}

std::optional<long long> readInteger(const std::string& text, std::string& error) {
    long long value = 0;
    // The whole text must be consumed, so "12x" fails. A leading "+", leading spaces and values
    // outside the range of long long all fail as well.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        error = "'" + text + "' is no whole number";
        return std::nullopt;
    }
    return value;
}

std::optional<double> readNumber(const std::string& text, std::string& error) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars can parse "inf" and "nan", so the finiteness test refuses them here.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        error = "'" + text + "' is no number";
        return std::nullopt;
    }
    return value;
}

std::optional<bool> readYesNo(const std::string& text, std::string& error) {
    if (text == "yes") return true;
    if (text == "no") return false;
    error = "expected yes or no, not '" + text + "'";
    return std::nullopt;
}

std::shared_ptr<platform::ui::ViewController> readScreen(const std::string& text, std::string& error) {
    const auto address = parsePageAddress(text);
    if (!address) {
        error = "'" + text + "' is no page (top, tab:N, tab:N/K, launch, launch/K)";
        return nullptr;
    }
    auto resolved = resolvePage(*address);
    // The resolver's own error is passed on only when it gives no screen.
    if (!resolved.screen) error = resolved.error;
    return resolved.screen;
}

std::optional<PageParts> readContainer(const std::string& text, std::string& error) {
    const auto screen = readScreen(text, error);
    if (!screen) return std::nullopt;
    auto parts = PageParts::of(screen);
    if (!parts.isContainer()) {
        error = text + " is a " + screen->kind() + " screen, not a web page";
        return std::nullopt;
    }
    return parts;
}

}  // namespace console
