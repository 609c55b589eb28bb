#pragma once
// A bridge command sent by a web page as a "qlbcallback://<method>?<params>" address.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class TVKCallbackURL {
public:
    // At most this many "&"-separated parts of the parameter text are examined;
    // the rest is ignored, so a hostile page cannot make one address cost more.
    static constexpr std::size_t kMaxParamPieces = 10000;

    // host: the host as the URL parser reports it (none when the address has no host).
    // absoluteText: the whole address. Parameters are taken after the first "?", or from
    // the whole text when there is none; values are kept raw (no decoding or trimming).
    TVKCallbackURL(std::optional<std::string> host, std::string_view absoluteText);

    const std::optional<std::string>& methodName() const { return methodName_; }
    const std::map<std::string, std::string>& methodParams() const { return methodParams_; }
    std::optional<std::string> getParamNamed(std::string_view name) const;

private:
    void parseParams(std::string_view paramText);

    std::optional<std::string> methodName_;
    std::map<std::string, std::string> methodParams_;
};
