/*
 * Sets the shared look for the alert kind, and fills one alert's appearance fields in place.
 */
#include "services/PromptAlertLook.h"

namespace services {

void setPromptKindLook() { platform::ui::Application::shared().setAlertKindLook({20, {1, 1, 1, 1}}); }

void applyPromptLook(platform::ui::HandlerAlert& alert) {
    auto& look = alert.appearance();
    look.titleColour = {0, 0, 0, 1};
    look.titleFontSize = 18;
    // 96/255 is about 0.376 in each channel, a fully opaque mid grey.
    look.messageColour = {96.0 / 255, 96.0 / 255, 96.0 / 255, 1};
    look.messageFontSize = 12;
    look.buttonFontSize = 14;
    look.cornerRadius = 10;
    look.transitionStyle = 3;
}

}  // namespace services
