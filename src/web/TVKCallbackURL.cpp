/*
 * Parses a bridge address into its command and parameters. The constructor takes the URL's host as
 * the command and copies the text after the first "?" once. parseParams then splits that copy at
 * "&" and each piece at "=", storing views into the copy, so every value read lives only as long
 * as the command.
 */
#include "web/TVKCallbackURL.h"

#include "platform/core/Log.h"
#include "platform/net/Url.h"

namespace {

constexpr auto npos = std::string_view::npos;

struct NameValue {
    std::string_view name;
    std::string_view value;
};

// The text before the first "=" of a piece and the text between the first and the
// second; none when the piece holds no "=".
std::optional<NameValue> splitNameValue(std::string_view piece) {
    const auto firstEq = piece.find('=');
    if (firstEq == npos) return std::nullopt;
    const auto rest = piece.substr(firstEq + 1);
    // For "b=2=3" the name is "b" and the value "2"; the text after a second "=" is dropped.
    return NameValue{piece.substr(0, firstEq), rest.substr(0, rest.find('='))};
}

}  // namespace

TVKCallbackURL::TVKCallbackURL(const platform::net::Url& url)
    : methodName_(url.hasHost() ? std::optional<std::string>(url.host()) : std::nullopt) {
    const std::string_view text = url.absoluteString();
    const auto question = text.find('?');
    paramText_ = question == npos ? text : text.substr(question + 1);
    parseParams();
}

void TVKCallbackURL::parseParams() {
    const std::string_view paramText = paramText_;
    std::size_t pieces = 1;
    // Counting stops at the cap, so reserve never asks for more than kMaxParamPieces slots.
    for (auto amp = paramText.find('&'); amp != npos && pieces < kMaxParamPieces; amp = paramText.find('&', amp + 1)) ++pieces;
    methodParams_.reserve(pieces);
    std::size_t start = 0;
    for (std::size_t examined = 0; examined < kMaxParamPieces; ++examined) {
        const auto amp = paramText.find('&', start);
        const auto end = amp == npos ? paramText.size() : amp;
        if (const auto nv = splitNameValue(paramText.substr(start, end - start)))
            methodParams_.insert_or_assign(nv->name, nv->value);
        if (amp == npos) return;
        start = amp + 1;
    }
    platform::log("bridge: pieces of the address after the first " + std::to_string(kMaxParamPieces) +
                  " were ignored");
}

std::optional<std::string_view> TVKCallbackURL::getParamNamed(std::string_view name) const {
    const auto it = methodParams_.find(name);
    if (it == methodParams_.end()) return std::nullopt;
    return it->second;
}
