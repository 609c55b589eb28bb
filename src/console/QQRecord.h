#pragma once
// What the driver's QQ commands asked of the user object and what came back:
// the answers of the saved-session restore, the log-out and the log-in address
// (its access token hidden), and every call of the completion that a log-in
// started by the console hands back. Each list keeps its last kKept entries.
#include <deque>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/TVKUser.h"

namespace console {

class QQRecord {
public:
    static constexpr std::size_t kKept = 32;

    void addCall(nlohmann::json call);
    void addCompletion(bool loggedIn, const std::optional<QQLoginData>& data);

    // "calls" and "completions" under the state's "qq".
    void addTo(nlohmann::json& qq) const;

private:
    std::deque<nlohmann::json> calls_;
    std::deque<nlohmann::json> completions_;
};

// The log-in address with the access token's text replaced by "[token hidden]":
// the address carries the token, a secret the state never shows.
std::string withTokenHidden(const std::string& loginUrl);

}  // namespace console
