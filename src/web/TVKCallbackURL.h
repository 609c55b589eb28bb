#pragma once
// A bridge command sent by a web page as a "qlbcallback://<method>?<params>" address.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform::net {
class Url;
}

class TVKCallbackURL {
public:
    // At most this many "&"-separated pieces of the parameter text are examined;
    // the rest is ignored (with one log line), so a hostile page cannot make one
    // address cost more.
    static constexpr std::size_t kMaxParamPieces = 10000;

    // Names and values are views into the command's own copy of the parameter text.
    using Params = std::unordered_map<std::string_view, std::string_view>;

    // The command is the URL's host (none without one). Parameters are taken from the
    // whole address after its first "?", or from the whole address when there is none;
    // values are kept raw (no decoding or trimming).
    explicit TVKCallbackURL(const platform::net::Url& url);
    // Params point into paramText_: a copy or move would leave them behind.
    TVKCallbackURL(const TVKCallbackURL&) = delete;
    TVKCallbackURL& operator=(const TVKCallbackURL&) = delete;

    const std::optional<std::string>& methodName() const { return methodName_; }
    const Params& methodParams() const { return methodParams_; }
    // The raw value under `name`; it lives as long as this command.
    std::optional<std::string_view> getParamNamed(std::string_view name) const;

private:
    void parseParams();

    std::optional<std::string> methodName_;
    // The parameter text, copied once: names and values are never copied one by one.
    std::string paramText_;
    Params methodParams_;
};
