#pragma once
// How an alert looks, and an alert as it was shown: the kept record of its
// texts, buttons and look.
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

// The platform's own look of a handler alert, which an app may change per alert
// (and, for the shadow and background, for the whole kind).
struct AlertAppearance {
    double shadowRadius = 0;
    Colour background{0.95, 0.95, 0.95, 1};
    Colour titleColour{0.13, 0.13, 0.13, 1};
    double titleFontSize = 17;
    Colour messageColour{0.13, 0.13, 0.13, 1};
    double messageFontSize = 13;
    double buttonFontSize = 17;
    double cornerRadius = 6;
    int transitionStyle = 0;
};

// How a button of an alert is drawn.
enum class AlertButtonKind { Default = 0, Destructive = 1, Cancel = 2 };

struct AlertRecord {
    struct Button {
        std::string title;
        AlertButtonKind kind = AlertButtonKind::Default;
    };
    std::string title;
    std::string message;
    std::vector<Button> buttons;
    std::optional<AlertAppearance> look;  // none: the plain system alert, which takes no look settings
    std::optional<std::string> textField;
};

}  // namespace platform::ui
