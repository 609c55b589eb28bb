#include "platform/ui/Alerts.h"

namespace platform::ui {

bool pressAlertButton(std::size_t index) {
    auto& app = Application::shared();
    for (auto it = app.overlays().rbegin(); it != app.overlays().rend(); ++it) {
        if ((*it)->kind() != "alert") continue;
        auto overlay = *it;
        if (auto handlerAlert = std::dynamic_pointer_cast<HandlerAlert>(overlay)) {
            if (index >= handlerAlert->buttons_.size()) return false;
            // The button's action runs while its alert is still up; the alert closes after it.
            const auto handler = handlerAlert->buttons_[index].handler;
            if (handler) handler();
            app.dismiss(overlay.get());
            return true;
        }
        auto plain = std::dynamic_pointer_cast<SystemAlert>(overlay);
        if (!plain || index != 0) return false;
        app.dismiss(overlay.get());
        return true;
    }
    return false;
}

}  // namespace platform::ui
