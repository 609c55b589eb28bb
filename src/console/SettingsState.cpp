/*
 * Turns the settings screen into JSON: its table rows per section, the selected row, the table's
 * content inset and the progress panels over its view. settingsScreenJson tests isViewLoaded
 * before touching the table, so an unbuilt screen gives null and the helpers never run for it.
 * panelModeName gives the text form of a panel mode and is used for each panel in the list.
 */
#include "console/SettingsState.h"

#include "platform/ui/ProgressPanels.h"
#include "web/SettingsViewController.h"

namespace console {

using nlohmann::json;
namespace ui = platform::ui;

namespace {

// Gives one array per section, in table order. Each cell becomes its text plus its detail label's
// text, or null where the cell has no detail label.
json rowsJson(const ui::TableView& table) {
    json sections = json::array();
    for (const auto& section : table.sections) {
        json rows = json::array();
        for (const auto& cell : section)
            rows.push_back({{"text", cell->text()}, {"label", cell->detailLabel ? json(cell->detailLabel->text()) : json(nullptr)}});
        sections.push_back(std::move(rows));
    }
    return sections;
}

json panelsJson(const ui::View& view) {
    json panels = json::array();
    for (const auto& subview : view.subviews())
        if (const auto panel = std::dynamic_pointer_cast<ui::ProgressPanel>(subview))
            panels.push_back({{"label", panel->labelText()}, {"mode", panelModeName(panel->mode)}, {"shown", panel->shown()}});
    return panels;
}

}  // namespace

// Each of the three modes maps to a fixed word; a value outside the enum falls out of the switch
// and gives "?".
const char* panelModeName(ui::ProgressPanel::Mode mode) {
    switch (mode) {
        case ui::ProgressPanel::Mode::Indeterminate: return "indeterminate";
        case ui::ProgressPanel::Mode::Ring: return "ring";
        case ui::ProgressPanel::Mode::Text: return "text";
    }
    return "?";
}

json settingsScreenJson(SettingsViewController& screen) {
    if (!screen.isViewLoaded()) return nullptr;
    const auto table = screen.tableView();
    // The selected row goes out as [section, row], so the second row of the first section is [0,
    // 1]. With nothing selected it is null.
    const auto selected = table->selectedRow();
    // The inset is written as an array in the order top, left, bottom, right.
    const auto& inset = table->contentInset;
    return {{"rows", rowsJson(*table)},
            {"selectedRow", selected ? json::array({selected->section, selected->row}) : json(nullptr)},
            {"contentInset", {inset.top, inset.left, inset.bottom, inset.right}},
            {"panels", panelsJson(*screen.view())}};
}

}  // namespace console
