#pragma once
// The look the client's prompts share (the update alert, the copy-and-save alert).
#include "platform/ui/Alerts.h"

namespace services {

// The alert kind's look as a whole, which every later alert of the kind takes:
// shadow radius 20 on a white background.
void setPromptKindLook();

// The prompt's own look: black title at 18, grey message at 12, buttons at 14,
// corner radius 10, and the bouncing entry (transition style 3).
void applyPromptLook(platform::ui::HandlerAlert& alert);

}  // namespace services
