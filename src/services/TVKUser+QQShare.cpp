// What the QQ session is used for: the web log-in address and the QZone share.
#include <string_view>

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

std::string quotedEntry(const std::string& name, const std::string& value) { return "\"" + name + "\":\"" + value + "\""; }

}  // namespace

std::string TVKUser::composeLoginUrl(const std::string& ret) {
    const auto session = qqSession();
    // The token and open id are escaped here and, inside the log-in text, once more.
    std::string login = "qqlogin={" + quotedEntry("token", escapeQueryValue(platform::describe(session->accessToken()))) +
                        "," + quotedEntry("openid", escapeQueryValue(platform::describe(session->openId())));
    for (const auto& [name, value] : userInfo_.items()) login += "," + quotedEntry(name, services::textForm(value));
    login += "}";
    // A device identifier in UUID form is unchanged by the escape.
    return services::serviceSettings().qqLoginRoot + "/app/qq/android/?type=login&ckurl=" + escapeQueryValue(ret) +
           "&phoneid=1&did=" + escapeQueryValue(platform::describe(getUUID())) + "&" + escapeQueryValue(login);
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
