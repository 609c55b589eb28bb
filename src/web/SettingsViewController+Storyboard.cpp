// The storyboard "settings": a JSON resource naming its initial screen and the
// table's sections of static rows, each a text and optionally the outlet of the
// label it carries.
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/store/Bundle.h"
#include "web/SettingsViewController.h"

namespace {

const std::string kStoryboardName = "settings";
const std::string kStoryboardType = "storyboard";

// Any mismatch rejects the whole document, so no partial layout is ever built. A valid minimal
// document is {"initialScreen":"SettingsViewController","sections":[{"rows":[{"text":"A"}]}]}.
std::optional<SettingsViewController::Layout> readLayout(const nlohmann::json& document) {
    if (!document.is_object()) return std::nullopt;
    const auto initial = document.find("initialScreen");
    // The initial screen must be exactly "SettingsViewController".
    if (initial == document.end() || *initial != "SettingsViewController") return std::nullopt;
    const auto sections = document.find("sections");
    if (sections == document.end() || !sections->is_array()) return std::nullopt;
    SettingsViewController::Layout layout;
    for (const auto& section : *sections) {
        // A section that is not an object, or has no rows array, rejects the document.
        const auto rows = section.is_object() ? section.find("rows") : section.end();
        if (rows == section.end() || !rows->is_array()) return std::nullopt;
        auto& out = layout.emplace_back();
        for (const auto& row : *rows) {
            const auto text = row.is_object() ? row.find("text") : row.end();
            if (text == row.end() || !text->is_string()) return std::nullopt;
            SettingsViewController::Row entry{text->get<std::string>(), std::nullopt};
            // The outlet may be absent, but if present it must be a string.
            if (const auto outlet = row.find("outlet"); outlet != row.end()) {
                if (!outlet->is_string()) return std::nullopt;
                entry.outlet = outlet->get<std::string>();
            }
            out.push_back(std::move(entry));
        }
    }
    return layout;
}

}  // namespace

std::shared_ptr<SettingsViewController> SettingsViewController::instantiateFromStoryboard() {
    const auto text = platform::store::Bundle::main().readResource(kStoryboardName, kStoryboardType);
    // Parsing without exceptions turns bad text into a discarded value, and a missing resource
    // gives null. Both then fail readLayout's object check.
    const auto document = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    auto layout = readLayout(document);
    // The null result makes pushSettingsScreen push nothing.
    if (!layout) {
        platform::log("storyboard " + kStoryboardName + " cannot be read");
        return nullptr;
    }
    return std::make_shared<SettingsViewController>(std::move(*layout));
}
