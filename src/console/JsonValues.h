#pragma once
// Small JSON shapes the state uses in more than one place.
#include <nlohmann/json.hpp>

#include "platform/core/Text.h"
#include "platform/ui/View.h"

namespace console {

// None is null.
inline nlohmann::json optionalJson(const platform::OptString& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

inline nlohmann::json shareJson(const platform::OptString& img, const platform::OptString& text,
                                const platform::OptString& link, const platform::OptString& title) {
    return {{"img", optionalJson(img)}, {"text", optionalJson(text)}, {"link", optionalJson(link)}, {"title", optionalJson(title)}};
}

// [red, green, blue] in 0-255 and alpha as a fraction.
inline nlohmann::json colourJson(const platform::ui::Colour& colour) {
    return {colour.red * 255, colour.green * 255, colour.blue * 255, colour.alpha};
}

}  // namespace console
