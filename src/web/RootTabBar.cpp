/*
 * Reads the key window's root controller and returns it only when it is a tab bar controller. With
 * no key window, null is returned.
 */
#include "web/RootTabBar.h"

#include "platform/ui/Application.h"

namespace web {

std::shared_ptr<platform::ui::TabBarController> rootTabBarController() {
    auto window = platform::ui::Application::shared().keyWindow();
    if (!window) return nullptr;
    return std::dynamic_pointer_cast<platform::ui::TabBarController>(window->rootViewController());
}

}  // namespace web
