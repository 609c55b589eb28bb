/*
 * Gathers what the client's outside parts recorded into the console's state JSON. Each helper
 * reads one shared client, library or cache and turns its records into JSON, and addClientRecords
 * writes the results under fixed keys. Parts that are absent become null values rather than
 * missing keys.
 */
#include "console/ClientRecords.h"

#include "platform/net/UrlCache.h"
#include "platform/social/PushClient.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/social/WeChatLibrary.h"
#include "platform/ui/Application.h"
#include "web/DomainList.h"
#include "web/FilteredWebCache.h"

namespace console {

using nlohmann::json;
namespace ui = platform::ui;
namespace social = platform::social;

namespace {

json domainListJson() {
    const auto entries = web::domainListEntries();
    // At most kShownDomainEntries entries are listed, while "count" gives the full size: 1500
    // entries give a count of 1500 with 1000 listed.
    const auto shown = std::min(entries.size(), kShownDomainEntries);
    return {{"count", entries.size()}, {"entries", std::vector<std::string>(entries.begin(), entries.begin() + shown)}};
}

json urlCacheJson() {
    const auto cache = platform::net::UrlCache::shared();
    // Without a shared cache the whole "urlCache" value is null.
    if (!cache) return nullptr;
    // "filtering" is true only when the shared cache is a FilteredWebCache.
    return {{"filtering", std::dynamic_pointer_cast<FilteredWebCache>(cache) != nullptr},
            {"memoryAnswers", cache->memoryAnswerCount()},
            {"diskAnswers", cache->diskAnswerCount()},
            {"memoryCapacity", cache->memoryCapacity()},
            {"diskCapacity", cache->diskCapacity()}};
}

json receivedUrlsJson() {
    json urls = json::array();
    // A received URL without a named source application gets a null "sourceApplication".
    for (const auto& received : social::ShareServiceClient::shared().receivedUrls())
        urls.push_back({{"url", received.url},
                        {"sourceApplication", received.sourceApplication ? json(*received.sourceApplication) : json(nullptr)},
                        {"answer", received.answer}});
    return urls;
}

json answeredJson(const std::vector<social::QQSessionClient::AnsweredUrl>& calls) {
    json out = json::array();
    for (const auto& call : calls) out.push_back({{"url", call.url}, {"answer", call.answer}});
    return out;
}

// The QQ clients the share client was connected with: they take the returning URLs.
json qqClientsJson() {
    // Without a QQ registration, or without one of its two clients, that client's key stays null.
    const auto qq = social::ShareServiceClient::shared().registration().qq;
    json message = nullptr;
    json session = nullptr;
    if (qq && qq->messageClient) {
        json received = json::array();
        // An empty "told" text is shown as null.
        for (const auto& handed : qq->messageClient->handedUrls())
            received.push_back({{"url", handed.url}, {"withDelegate", handed.withDelegate},
                                {"told", handed.told.empty() ? json(nullptr) : json(handed.told)}});
        message = {{"received", received}};
    }
    if (qq && qq->sessionClient)
        session = {{"canHandle", answeredJson(qq->sessionClient->canHandleCalls())},
                   {"handled", answeredJson(qq->sessionClient->handleCalls())}};
    return {{"message", message}, {"session", session}};
}

const char* activationName(ui::NotificationActivationMode mode) {
    // Any mode other than Foreground is reported as "background".
    return mode == ui::NotificationActivationMode::Foreground ? "foreground" : "background";
}

json actionsJson(const std::vector<ui::NotificationAction>& actions) {
    json out = json::array();
    for (const auto& action : actions)
        out.push_back({{"identifier", action.identifier},
                       {"title", action.title},
                       {"activationMode", activationName(action.activationMode)},
                       {"destructive", action.destructive},
                       {"authenticationRequired", action.authenticationRequired}});
    return out;
}

const char* registrationName(ui::RemoteRegistrationCall::Kind kind) {
    switch (kind) {
        case ui::RemoteRegistrationCall::Kind::UserNotificationSettings: return "userNotificationSettings";
        case ui::RemoteRegistrationCall::Kind::RemoteNotifications: return "remoteNotifications";
        case ui::RemoteRegistrationCall::Kind::RemoteNotificationTypes: return "remoteNotificationTypes";
    }
    // Reached only for a kind value outside the three listed cases.
    return "?";
}

json registrationsJson() {
    json out = json::array();
    for (const auto& call : ui::Application::shared().registrationCalls()) {
        json entry = {{"call", registrationName(call.kind)}, {"onMainThread", call.onMainThread}};
        // Only a type-based registration carries its own mask here. When settings are present,
        // their types are written into "types" below.
        if (call.kind == ui::RemoteRegistrationCall::Kind::RemoteNotificationTypes) entry["types"] = call.types;
        if (call.settings) {
            json categories = json::array();
            for (const auto& category : call.settings->categories)
                categories.push_back({{"identifier", category.identifier},
                                      {"defaultActions", actionsJson(category.defaultContextActions)},
                                      {"minimalActions", actionsJson(category.minimalContextActions)}});
            entry["types"] = call.settings->types;
            entry["categories"] = categories;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

}  // namespace

// Keys such as state["wechat"]["calls"] set one member and keep the others already in those
// objects, while "domainList", "urlCache" and "qqClients" are replaced whole.
void addClientRecords(json& state) {
    state["domainList"] = domainListJson();
    state["urlCache"] = urlCacheJson();
    state["wechat"]["calls"] = social::WeChatLibrary::shared()->calls();
    state["shareClient"]["receivedUrls"] = receivedUrlsJson();
    state["qqClients"] = qqClientsJson();
    state["push"]["calls"] = social::PushClient::shared().record().calls;
    state["application"]["registrations"] = registrationsJson();
}

}  // namespace console
