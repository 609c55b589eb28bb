#include "web/TVKCallbackURL.h"

#include <utility>

namespace {

// The text between the first and second "=" of a part, or none without an "=".
struct NameValue {
    std::string_view name;
    std::string_view value;
};

std::optional<NameValue> splitNameValue(std::string_view part) {
    const auto firstEq = part.find('=');
    if (firstEq == std::string_view::npos) return std::nullopt;
    const auto rest = part.substr(firstEq + 1);
    return NameValue{part.substr(0, firstEq), rest.substr(0, rest.find('='))};
}

}  // namespace

TVKCallbackURL::TVKCallbackURL(std::optional<std::string> host, std::string_view absoluteText)
    : methodName_(std::move(host)) {
    const auto question = absoluteText.find('?');
    parseParams(question == std::string_view::npos ? absoluteText : absoluteText.substr(question + 1));
}

void TVKCallbackURL::parseParams(std::string_view paramText) {
    std::size_t start = 0;
    for (std::size_t examined = 0; examined < kMaxParamPieces; ++examined) {
        const auto amp = paramText.find('&', start);
        const auto end = amp == std::string_view::npos ? paramText.size() : amp;
        if (const auto nv = splitNameValue(paramText.substr(start, end - start)))
            methodParams_.insert_or_assign(std::string(nv->name), std::string(nv->value));
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
}

std::optional<std::string> TVKCallbackURL::getParamNamed(std::string_view name) const {
    const auto it = methodParams_.find(std::string(name));
    if (it == methodParams_.end()) return std::nullopt;
    return it->second;
}
