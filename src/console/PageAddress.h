#pragma once
// Addresses of screens for console commands: "top" (the screen on top of what
// is shown), "tab:N" (top of tab N), "tab:N/K" (screen K of tab N's stack, 0 =
// root), "launch" (top of the launch stack), "launch/K".
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"

namespace console {

struct PageAddress {
    enum class Base { Top, Tab, Launch };
    Base base = Base::Top;
    int tab = 0;
    std::optional<int> index;  // none: the top of the stack
};

std::optional<PageAddress> parsePageAddress(const std::string& text);

// The key window's root when it is the five-tab set / the launch stack.
std::shared_ptr<platform::ui::TabBarController> shownTabSet();
std::shared_ptr<platform::ui::NavigationController> shownLaunchStack();

struct ResolvedPage {
    std::shared_ptr<platform::ui::ViewController> screen;
    std::string error;  // set when screen is null
};

ResolvedPage resolvePage(const PageAddress& address);

}  // namespace console
