/*
 * Casts the application delegate to a PageSetSwitcher; null when it is not one.
 */
#include "web/PageSetSwitcher.h"

#include "platform/ui/Application.h"

std::shared_ptr<PageSetSwitcher> applicationPageSetSwitcher() {
    return std::dynamic_pointer_cast<PageSetSwitcher>(platform::ui::Application::shared().delegate());
}
