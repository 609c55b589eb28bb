#pragma once
// A table screen of static rows, laid out by a storyboard: sections of cells,
// each cell a text and, where the layout connects one, a detail label. The
// driver taps a row; the screen hears the selection and deselects it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

class Label : public View {
public:
    using View::View;
    std::string kind() const override { return "label"; }
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

private:
    std::string text_;
};

struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

struct IndexPath {
    int section = 0;
    int row = 0;
    friend bool operator==(const IndexPath&, const IndexPath&) = default;
};

class TableCell : public View {
public:
    explicit TableCell(std::string text) : text_(std::move(text)) {}
    std::string kind() const override { return "cell"; }
    const std::string& text() const { return text_; }
    // The label on the cell's right, when the layout has one.
    std::shared_ptr<Label> detailLabel;

private:
    std::string text_;
};

class TableViewController;

class TableView : public ScrollView {
public:
    using ScrollView::ScrollView;
    std::string kind() const override { return "table"; }

    std::vector<std::vector<std::shared_ptr<TableCell>>> sections;
    EdgeInsets contentInset;

    std::optional<IndexPath> selectedRow() const { return selected_; }
    void deselectRow(const IndexPath& path, bool /*animated*/) {
        if (selected_ == path) selected_.reset();
    }
    // Driver: the user taps a row; false when the table has no such row.
    bool tapRow(const IndexPath& path);

private:
    friend class TableViewController;
    std::weak_ptr<TableViewController> controller_;
    std::optional<IndexPath> selected_;
};

class TableViewController : public ViewController {
public:
    std::string kind() const override { return "table"; }
    // The screen's view (built on first use).
    std::shared_ptr<TableView> tableView();

protected:
    // Subclasses fill the table in viewDidLoad or earlier.
    std::shared_ptr<View> loadView() override;
    virtual void didSelectRow(TableView& /*table*/, const IndexPath& /*path*/) {}

private:
    friend class TableView;
};

}  // namespace platform::ui
