#pragma once
// The general pasteboard and the photo browser.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Application.h"

namespace platform::ui {

class Pasteboard {
public:
    static Pasteboard& general();
    static void reset();
    std::optional<std::string> string() const { return text_; }
    void setString(std::optional<std::string> text) { text_ = std::move(text); }

private:
    std::optional<std::string> text_;
};

class PhotoBrowser : public Overlay {
public:
    std::string kind() const override { return "photobrowser"; }
    // Each picture's address; none where the piece was no valid address.
    std::vector<std::optional<std::string>> pictures;
    std::size_t currentIndex = 0;
    void show(const std::shared_ptr<PhotoBrowser>& self) { Application::shared().present(self); }
    // Driver: the user closes the browser.
    void close() { Application::shared().dismiss(this); }
};

}  // namespace platform::ui
