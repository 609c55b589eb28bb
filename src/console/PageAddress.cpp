/*
 * Turns console page addresses into screens. parsePageAddress only checks the text's form, while
 * resolvePage looks the screen up in what the shared application's key window shows now, so an
 * address can parse yet fail to resolve. Tab and launch addresses go through the key window's
 * root, cast to a tab set or a navigation stack. Failures come back as a null screen with a
 * message for the driver.
 */
#include "console/PageAddress.h"

#include <charconv>

#include "platform/ui/Application.h"

namespace console {

namespace ui = platform::ui;

namespace {

// Digits only: no sign ("-0", "+1"), no blanks.
std::optional<int> wholeNumber(std::string_view text) {
    // Only digits pass this check, and from_chars then rejects values too large for int. Example:
    // "007" gives 7, while "", "-1" and "1 " give none.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

std::shared_ptr<ui::ViewController> windowRoot() {
    auto window = ui::Application::shared().keyWindow();
    return window ? window->rootViewController() : nullptr;
}

ResolvedPage inStack(const std::shared_ptr<ui::NavigationController>& stack, const std::optional<int>& index,
                     const std::string& name) {
    if (!stack) return {nullptr, name + " is not shown"};
    const auto& screens = stack->viewControllers();
    if (!index) {
        if (screens.empty()) return {nullptr, name + " has no screens"};
        return {screens.back(), ""};
    }
    // No index means the top screen; an index past the end gives a message such as "tab 1 has 2
    // screens, no screen 3".
    if (*index >= static_cast<int>(screens.size()))
        return {nullptr, name + " has " + std::to_string(screens.size()) + " screens, no screen " + std::to_string(*index)};
    return {screens[static_cast<std::size_t>(*index)], ""};
}

}  // namespace

std::optional<PageAddress> parsePageAddress(const std::string& text) {
    if (text == "top") return PageAddress{};
    std::string_view rest = text;
    PageAddress address;
    if (rest.starts_with("tab:")) {
        address.base = PageAddress::Base::Tab;
        rest.remove_prefix(4);
        const auto slash = rest.find('/');
        // With no "/" the whole rest is the tab number: "tab:2" gives tab 2, "tab:2/1" gives tab 2
        // screen 1, and "tab:/1" fails on the empty number. The tab's upper bound is left to
        // resolvePage.
        const auto tab = wholeNumber(rest.substr(0, slash));
        if (!tab) return std::nullopt;
        address.tab = *tab;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    } else if (rest.starts_with("launch")) {
        address.base = PageAddress::Base::Launch;
        rest.remove_prefix(6);
    } else {
        return std::nullopt;
    }
    if (rest.empty()) return address;
    if (!rest.starts_with('/')) return std::nullopt;
    // A "/" with nothing after it, as in "launch/", fails here.
    address.index = wholeNumber(rest.substr(1));
    if (!address.index) return std::nullopt;
    return address;
}

std::shared_ptr<ui::TabBarController> shownTabSet() {
    return std::dynamic_pointer_cast<ui::TabBarController>(windowRoot());
}

std::shared_ptr<ui::NavigationController> shownLaunchStack() {
    return std::dynamic_pointer_cast<ui::NavigationController>(windowRoot());
}

ResolvedPage resolvePage(const PageAddress& address) {
    switch (address.base) {
        case PageAddress::Base::Top: {
            auto window = ui::Application::shared().keyWindow();
            auto screen = window ? window->visibleScreen() : nullptr;
            if (!screen) return {nullptr, "no screen is shown"};
            return {screen, ""};
        }
        case PageAddress::Base::Tab: {
            auto tabs = shownTabSet();
            if (!tabs) return {nullptr, "the tab pages are not shown"};
            const auto& controllers = tabs->viewControllers();
            if (address.tab >= static_cast<int>(controllers.size()))
                return {nullptr, "no tab " + std::to_string(address.tab)};
            // A tab whose controller is not a navigation stack casts to null, and inStack reports
            // it as not shown.
            auto stack = std::dynamic_pointer_cast<ui::NavigationController>(controllers[static_cast<std::size_t>(address.tab)]);
            return inStack(stack, address.index, "tab " + std::to_string(address.tab));
        }
        case PageAddress::Base::Launch:
            return inStack(shownLaunchStack(), address.index, "the launch page");
    }
    return {nullptr, "bad page address"};
}

}  // namespace console
