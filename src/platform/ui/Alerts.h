#pragma once
// Alerts: the plain system alert (one cancel button) and the alert with closure
// handlers and appearance settings. Both are overlays until a button is pressed.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"

namespace platform::ui {

class SystemAlert : public Overlay {
public:
    SystemAlert(std::string title, std::string message, std::string cancelButton)
        : title_(std::move(title)), message_(std::move(message)), cancelButton_(std::move(cancelButton)) {}
    std::string kind() const override { return "alert"; }
    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    std::vector<std::string> buttons() const { return {cancelButton_}; }
    std::optional<AlertRecord> alertRecord() const override {
        return AlertRecord{title_, message_, {{cancelButton_, AlertButtonKind::Cancel}}, std::nullopt, std::nullopt};
    }

    static void show(std::string title, std::string message, std::string cancelButton) {
        Application::shared().present(std::make_shared<SystemAlert>(std::move(title), std::move(message), std::move(cancelButton)));
    }

private:
    std::string title_, message_, cancelButton_;
};

class HandlerAlert : public Overlay, public std::enable_shared_from_this<HandlerAlert> {
public:
    // Starts from the look set for the kind as a whole, when one was set.
    HandlerAlert(std::string title, std::string message) : title_(std::move(title)), message_(std::move(message)) {
        if (const auto& look = Application::shared().alertKindLook()) {
            appearance_.shadowRadius = look->shadowRadius;
            appearance_.background = look->background;
        }
    }
    std::string kind() const override { return "alert"; }
    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    AlertAppearance& appearance() { return appearance_; }
    const AlertAppearance& appearance() const { return appearance_; }
    void addButton(std::string title, std::function<void()> handler) {
        addButton(std::move(title), AlertButtonKind::Default, std::move(handler));
    }
    void addButton(std::string title, AlertButtonKind kind, std::function<void()> handler) {
        buttons_.push_back({std::move(title), kind, std::move(handler)});
    }
    std::vector<AlertButtonKind> buttonKinds() const {
        std::vector<AlertButtonKind> kinds;
        for (const auto& b : buttons_) kinds.push_back(b.kind);
        return kinds;
    }
    std::vector<std::string> buttons() const {
        std::vector<std::string> titles;
        for (const auto& b : buttons_) titles.push_back(b.title);
        return titles;
    }
    std::optional<AlertRecord> alertRecord() const override {
        AlertRecord record{title_, message_, {}, appearance_, textField_};
        for (const auto& b : buttons_) record.buttons.push_back({b.title, b.kind});
        return record;
    }
    // A text field the user types into above the buttons (none unless added).
    void addTextField(std::string text) { textField_ = std::move(text); }
    const std::optional<std::string>& textField() const { return textField_; }
    // Driver: the user types `text` into the field; false when there is none.
    bool typeText(std::string text) {
        if (!textField_) return false;
        textField_ = std::move(text);
        return true;
    }
    void show() { Application::shared().present(shared_from_this()); }

private:
    struct ButtonEntry {
        std::string title;
        AlertButtonKind kind;
        std::function<void()> handler;
    };
    friend bool pressAlertButton(std::size_t index);
    std::string title_, message_;
    AlertAppearance appearance_;
    std::vector<ButtonEntry> buttons_;
    std::optional<std::string> textField_;
};

// Driver: presses button `index` of the topmost alert, closing it; false when there is none.
bool pressAlertButton(std::size_t index);

}  // namespace platform::ui
