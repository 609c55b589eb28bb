#include "platform/ui/Pasteboard.h"

namespace platform::ui {

namespace {
std::unique_ptr<Pasteboard> gPasteboard;
}

Pasteboard& Pasteboard::general() {
    if (!gPasteboard) gPasteboard = std::make_unique<Pasteboard>();
    return *gPasteboard;
}

void Pasteboard::reset() { gPasteboard = std::make_unique<Pasteboard>(); }

}  // namespace platform::ui
