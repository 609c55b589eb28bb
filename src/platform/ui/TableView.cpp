/*
 * A row tap is bounds-checked, recorded as the selection, then passed to the screen that built the
 * table, linked back weakly by loadView.
 */
#include "platform/ui/TableView.h"

namespace platform::ui {

bool TableView::tapRow(const IndexPath& path) {
    // Negative indices are rejected before the casts, and the section is checked before it is
    // indexed.
    if (path.section < 0 || path.row < 0 || static_cast<std::size_t>(path.section) >= sections.size() ||
        static_cast<std::size_t>(path.row) >= sections[static_cast<std::size_t>(path.section)].size())
        return false;
    selected_ = path;
    // Keep the screen alive while it handles the tap (it may pop itself).
    if (const auto controller = controller_.lock()) controller->didSelectRow(*this, path);
    return true;
}

std::shared_ptr<View> TableViewController::loadView() {
    auto table = std::make_shared<TableView>();
    table->controller_ = std::static_pointer_cast<TableViewController>(shared_from_this());
    return table;
}

std::shared_ptr<TableView> TableViewController::tableView() { return std::static_pointer_cast<TableView>(view()); }

}  // namespace platform::ui
