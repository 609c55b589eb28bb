// What the QQ session is used for: the web log-in address and the QZone share.
#include <string_view>

#include "platform/core/JsonEscape.h"
#include "platform/core/Text.h"
#include "services/ServiceSettings.h"
#include "services/QQUserRecord.h"
#include "services/TVKUser.h"

namespace {

// Percent-escapes UTF-8 for a value inside a query: letters, digits and
// ! $ ' ( ) * , - . / : ; ? @ _ ~ stay; every other byte becomes "%XX". "&",
// "=", "+" and "#" are escaped too, so a value can neither add nor cut a
// parameter.
std::string escapeQueryValue(std::string_view text) { return platform::percentEscape(text, "!$'()*,-./:;?@_~"); }

// The same escape for the address's own text: its "=", "&" and "," stay.
std::string escapeOwnText(std::string_view text) { return platform::percentEscape(text, "!$&'()*+,-./:;=?@_~"); }

// The log-in text "qqlogin={...}", escaped as it is built: only what comes from
// values gets the stricter escape, so the parameter keeps its name and its "=".
class LoginText {
public:
    // `quotedValue` goes between the quotes as it is: the caller makes it JSON-safe.
    void add(std::string_view name, std::string_view quotedValue) {
        text_ += escapeOwnText(text_.empty() ? "qqlogin={\"" : ",\"");
        text_ += escapeQueryValue(name);
        text_ += escapeOwnText("\":\"");
        text_ += escapeQueryValue(quotedValue);
        text_ += escapeOwnText("\"");
    }
    std::string finish() const { return text_ + escapeOwnText("}"); }

private:
    std::string text_;
};

}  // namespace

std::string TVKUser::composeLoginUrl(const std::string& ret) {
    const auto session = qqSession();
    LoginText login;
    // The token and open id are escaped here and, inside the log-in text, once more.
    login.add("token", escapeQueryValue(platform::describe(session->accessToken())));
    login.add("openid", escapeQueryValue(platform::describe(session->openId())));
    // Names and values of the user record are what a user typed: JSON-escaped, a
    // nickname cannot add a key of its own.
    for (const auto& [name, value] : userInfo_.items())
        login.add(platform::jsonEscape(name), platform::jsonEscape(services::textForm(value)));
    // A device identifier in UUID form is unchanged by the escape.
    return services::serviceSettings().qqLoginRoot + "/app/qq/android/?type=login&ckurl=" + escapeQueryValue(ret) +
           "&phoneid=1&did=" + escapeQueryValue(platform::describe(getUUID())) + "&" + login.finish();
}

void TVKUser::addShareToQQZone(const std::string& url, const std::string& title, const std::string& description,
                               const std::string& image) {
    if (qqSession()->isSessionValid() || loadSavedSession()) {
        internalAddShareToQQZone(url, title, description, image);
        return;
    }
    // The share waits for a log-in; it is dropped when the log-in fails. The
    // completion is kept by this object, so it holds it weakly (no cycle).
    loginQQWithCompletionHandler([weak = weak_from_this(), url, title, description, image](bool loggedIn, const auto&) {
        const auto self = weak.lock();
        if (loggedIn && self) self->internalAddShareToQQZone(url, title, description, image);
    });
}

void TVKUser::internalAddShareToQQZone(const std::string& url, const std::string& title,
                                       const std::string& description, const std::string& image) {
    platform::social::QQMessageClient::shared()->sendToQZone({url, title, description, image});
}
