#pragma once
// The five-tab page set, as pages reach it from inside.
#include <memory>

#include "platform/ui/TabBarController.h"

namespace web {

// The tab bar controller when it is the key window's root; null otherwise.
std::shared_ptr<platform::ui::TabBarController> rootTabBarController();

}  // namespace web
