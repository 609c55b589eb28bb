// What the client hands its outside parts, as the driver reads it in "state"
// and "show": the domain list and the URL cache, the WeChat library's calls, the
// returning URLs the share and QQ clients took, the push client's calls and the
// platform registrations; the settings screen; the user object's QQ log-in.
#include <algorithm>
#include <regex>
#include <string>

#include "program/ProgramRunner.h"

namespace {

using namespace programtest;
using nlohmann::json;

const std::string kQQAppId = "1104785563";  // the bundle's settings

// Builds an array with one value per entry of the list, taken at the given key and kept in the
// list's order. An empty list gives an empty array.
json fieldOf(const json& list, const char* key) {
    json values = json::array();
    for (const auto& entry : list) values.push_back(entry[key]);
    return values;
}

TEST_F(ProgramTest, DomainListAndUrlCacheInForce) {
    site_.route("/iphone/domain.txt", {.contentType = "text/plain", .body = "127.0.0.1&&a.example &b.example\n"});
    // The max-age header lets the home page be stored, which is why the cache holds at least one
    // answer in memory at the first "state".
    site_.route("/home/index.html", {.body = "<html>home</html>", .headers = {{"Cache-Control", "max-age=600"}}});
    // The bridge call opens the settings screen. Row 3 there is the clear-cache row, and the
    // "wait" lets the clearing finish before the second state.
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "state\n"
                                           "bridge top qlbcallback://setmyapp\n"
                                           "settings-row 3\n"
                                           "wait\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.states();
    ASSERT_EQ(states.size(), 2u) << run.out;
    // Empty entries and surrounding whitespace are kept, so the count is 4 rather than the 2 host
    // names.
    EXPECT_EQ(states[0]["domainList"], (json{{"count", 4}, {"entries", {"127.0.0.1", "", "a.example ", "b.example\n"}}}));
    const json& cache = states[0]["urlCache"];
    EXPECT_EQ(cache["filtering"], true);
    EXPECT_GE(cache["memoryAnswers"].get<int>(), 1) << cache.dump();  // the home page
    EXPECT_GT(cache["memoryCapacity"].get<int>(), 0);
    // Clear cache: nothing is stored until the next start, and the list still filters.
    EXPECT_EQ(states[1]["urlCache"],
              (json{{"filtering", true}, {"memoryAnswers", 0}, {"diskAnswers", 0}, {"memoryCapacity", 0}, {"diskCapacity", 0}}));
}

TEST_F(ProgramTest, WeChatCallsAndReturningUrlsWithTheirAnswers) {
    // An open-url with this scheme goes to the share client. It is sent once with a source
    // application and once without.
    const std::string wechatUrl = "wx3c8e51a07b9d24f6://oauth?code=1";
    // The QQ scheme is "tencent" followed by the app id.
    const std::string qqUrl = "tencent" + kQQAppId + "://response?x=1";
    // After each tencent URL, qq-url-answers sets the session client's next two answers: whether
    // it can handle a URL, then what handling returns. Before the first one, both answers are yes.
    // "maybe" is not accepted.
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "wechat installed no\n"
                                           "bridge top qlbcallback://wx_login\n"
                                           "alert-button 0\n"
                                           "wechat installed yes\n"
                                           "bridge top qlbcallback://wx_login\n"
                                           "open-url " + wechatUrl + " example.social.wechat\n"
                                           "open-url " + wechatUrl + "\n"
                                           "open-url " + qqUrl + " example.social.qq\n"
                                           "qq-url-answers no yes\n"
                                           "open-url tencent" + kQQAppId + "://request\n"
                                           "qq-url-answers yes no\n"
                                           "open-url tencent" + kQQAppId + "://online\n"
                                           "qq-url-answers maybe no\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const json state = run.lastState();
    // The first wx_login, while not installed, asks only isInstalled and shows an alert, which
    // "alert-button 0" closes. The second, installed, asks isInstalled and then supportsApi.
    EXPECT_EQ(state["wechat"]["calls"], (json{"isInstalled", "isInstalled", "supportsApi"}));
    // A missing source application is recorded as null, and the share client answered true both
    // times.
    EXPECT_EQ(state["shareClient"]["receivedUrls"],
              (json{{{"url", wechatUrl}, {"sourceApplication", "example.social.wechat"}, {"answer", true}},
                    {{"url", wechatUrl}, {"sourceApplication", nullptr}, {"answer", true}}}));
    const json& message = state["qqClients"]["message"]["received"];
    // Each tencent URL, whatever its path, is told to the message client with a delegate, in the
    // order the URLs arrived.
    EXPECT_EQ(fieldOf(message, "told"), (json{"response", "request", "online"}));
    EXPECT_EQ(fieldOf(message, "withDelegate"), (json{true, true, true}));
    const json& session = state["qqClients"]["session"];
    // The response URL got the default yes, request got the "no" set before it, and online got
    // "yes".
    EXPECT_EQ(fieldOf(session["canHandle"], "answer"), (json{true, false, true}));
    // Asked and not handleable: not handled, and still answered YES to the platform.
    EXPECT_EQ(session["handled"], (json{{{"url", qqUrl}, {"answer", true}},
                                        {{"url", "tencent" + kQQAppId + "://online"}, {"answer", false}}}));
    const json& log = state["log"];
    // Only the online URL, whose handling returned NO, makes the application answer NO. The
    // request URL, refused by canHandle, is still answered YES.
    EXPECT_EQ(std::count(log.begin(), log.end(), "open-url answered NO"), 1) << log.dump();
    // The rejected "maybe" prints an error, and the run still ends with status 0.
    EXPECT_NE(run.out.find("error: qq-url-answers:"), std::string::npos);
}

TEST_F(ProgramTest, PushCallsInOrderAndPlatformRegistrations) {
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "device-token %01%02\n"
                                           "notification k=v\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const json state = run.lastState();
    const json calls = state["push"]["calls"];
    // Seven calls in all. Positions 2 and 3 hold isUnregistered and handleLaunching in either
    // order, so those two are checked only for presence.
    ASSERT_EQ(calls.size(), 7u) << calls.dump();
    // The re-registration runs on a thread of its own: its check may come before or after the launch options.
    EXPECT_EQ(json(json::array({calls[0], calls[1]})), (json{"start", "setReRegistration"}));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "isUnregistered"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "handleLaunching"), calls.end());
    // After launch, the device token sets the account and then registers the device, and the
    // notification is handled last.
    EXPECT_EQ(json(json::array({calls[4], calls[5], calls[6]})), (json{"setAccount", "registerDevice", "handleReceiveNotification"}));

    // The single action is expected in both the default and the minimal action lists of the one
    // category.
    const json action = {{"identifier", "ACCEPT_IDENTIFIER"}, {"title", "Accept"}, {"activationMode", "foreground"},
                         {"destructive", false}, {"authenticationRequired", false}};
    const json registrations = state["application"]["registrations"];
    ASSERT_EQ(registrations.size(), 2u) << registrations.dump();
    EXPECT_EQ(registrations[0]["call"], "userNotificationSettings");
    EXPECT_EQ(registrations[0]["types"], 7);
    EXPECT_EQ(registrations[0]["categories"],
              (json{{{"identifier", "INVITE_CATEGORY"}, {"defaultActions", {action}}, {"minimalActions", {action}}}}));
    EXPECT_EQ(registrations[1]["call"], "remoteNotifications");

    // The second run passes an older system version. It registers through a single call rather
    // than through the settings call followed by the remote-notification call.
    auto arguments = args(site_.baseUrl(), "old");
    arguments.insert(arguments.end(), {"--system-version", "7.1"});
    const ProgramRun old = runProgram(arguments, "wait\nstate\n");
    ASSERT_EQ(old.status, 0) << old.err;
    const json oldRegistrations = old.lastState()["application"]["registrations"];
    ASSERT_EQ(oldRegistrations.size(), 1u) << oldRegistrations.dump();
    EXPECT_EQ(oldRegistrations[0]["call"], "remoteNotificationTypes");
    EXPECT_EQ(oldRegistrations[0]["types"], 7);
}

// Returns the screen on top of tab 2's stack, which is where the bridge calls in these tests push
// new screens.
json topScreen(const json& state) { return state["tabs"][2]["stack"].back(); }

// notification-types sets what the push row reads, and the "show" after the "wait" prints the rows
// and panels once the clearing has ended.
TEST_F(ProgramTest, SettingsScreenRowsAndPanels) {
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "notification-types 7 0\n"
                                           "bridge top qlbcallback://setmyapp\n"
                                           "state\n"
                                           "settings-row 3\n"
                                           "state\n"
                                           "wait\n"
                                           "show\n"
                                           "advance 1\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.states();
    ASSERT_EQ(states.size(), 3u) << run.out;
    const json settings = topScreen(states[0])["settings"];
    ASSERT_TRUE(settings.is_object()) << topScreen(states[0]).dump();
    const json rows = settings["rows"];
    ASSERT_EQ(rows.size(), 1u);
    // Settings have one section of six rows.
    ASSERT_EQ(rows[0].size(), 6u);
    EXPECT_EQ(rows[0][0]["text"], "当前版本");
    // Only the prefix is checked, because the version text that follows comes from the build.
    EXPECT_TRUE(rows[0][0]["label"].get<std::string>().starts_with("当前版本: ")) << rows.dump();
    EXPECT_EQ(rows[0][1]["label"], "已开启");
    // The clear-cache row has text but no label.
    EXPECT_EQ(rows[0][3], (json{{"text", "清除缓存"}, {"label", nullptr}}));
    EXPECT_EQ(settings["contentInset"], (json{-20, 0, 0, 0}));
    EXPECT_EQ(settings["panels"], json::array());

    // The clearing runs in the background and may have set its closing label already.
    const json clearing = topScreen(states[1])["settings"];
    // Tapping the clear-cache row adds one ring panel while the clearing runs.
    ASSERT_EQ(clearing["panels"].size(), 1u) << clearing.dump();
    const json panel = clearing["panels"][0];
    EXPECT_EQ(panel["mode"], "ring");
    EXPECT_EQ(panel["shown"], true);
    EXPECT_TRUE(panel["label"] == "正在清除..." || panel["label"] == "清除完成") << panel.dump();
    EXPECT_EQ(clearing["selectedRow"], nullptr);  // deselected after the tap
    EXPECT_NE(run.out.find("  row 0.1: 消息推送  \"已开启\"\n"), std::string::npos) << run.out;
    // By the time of the "show" after the "wait", the panel carries its finished label.
    EXPECT_NE(run.out.find("  panel: \"清除完成\" (ring)\n"), std::string::npos) << run.out;
    // Advancing the manual clock by one second removes the panel.
    EXPECT_EQ(topScreen(states[2])["settings"]["panels"], json::array());
    // Other screens have no settings.
    EXPECT_EQ(states[0]["tabs"][2]["stack"][0]["settings"], nullptr);
}

TEST_F(ProgramTest, SavedQQSessionRestoreLogOutAndLogInAddress) {
    const std::string token = "SECRET-token%2F7";  // percent-decoded: SECRET-token/7
    // Loads the session three times, with nothing saved, with an expiry equal to the current time,
    // and with an expiry an hour later. It then asks for a log-in address, logs out, and clears
    // the saved open id.
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "qq-load-session\n"
                                           "keychain QQToken " + token + "\n"
                                           "user-default QQOpenID text OPEN%201\n"
                                           "user-default QQExpirationDate date 0\n"
                                           "qq-load-session\n"
                                           "user-default QQExpirationDate date 3600\n"
                                           "qq-load-session\n"
                                           "qq-login-url http://x.example/?a=%22token%22:%22\n"
                                           "qq-logout\n"
                                           "user-default QQOpenID none\n"
                                           "user-default QQExpirationDate weekday 1\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const json state = run.lastState();
    const json calls = state["qq"]["calls"];
    // Five calls: the three session loads, the log-in address and the log-out.
    ASSERT_EQ(calls.size(), 5u) << calls.dump();
    // Nothing saved; an expiry of now has passed; a later one restores the session.
    EXPECT_EQ(fieldOf(calls, "answer")[0], false);
    EXPECT_EQ(fieldOf(calls, "answer")[1], false);
    EXPECT_EQ(fieldOf(calls, "answer")[2], true);
    const std::string address = calls[3]["answer"];
    // In the ckurl value, the '=' becomes %3D while the already escaped %22 and the ':' stay as
    // given. The did parameter is 36 upper-case hex digits and dashes.
    EXPECT_TRUE(std::regex_search(address, std::regex(R"(\?type=login&ckurl=http://x\.example/\?a%3D%22token%22:%22)"
                                                      R"(&phoneid=1&did=[0-9A-F-]{36}&qqlogin=)")))
        << address;
    // The qqlogin parameter carries the session as escaped JSON, with the token recorded as
    // "[token hidden]" rather than its value.
    EXPECT_TRUE(address.ends_with("&qqlogin=%7B%22token%22:%22[token hidden]%22,%22openid%22:%22OPEN%25201%22%7D")) << address;
    EXPECT_EQ(calls[4], (json{{"call", "logout"}, {"answer", true}}));
    EXPECT_EQ(state["qq"]["session"]["logouts"], 1);
    EXPECT_EQ(state["qq"]["saved"]["tokenSet"], true);
    // "none" removes the saved open id, while the keychain token stays set.
    EXPECT_EQ(state["qq"]["saved"]["openId"], nullptr);
    // The token is never shown, in any form.
    for (const std::string form : {"SECRET-token", "SECRET"}) EXPECT_EQ(run.out.find(form), std::string::npos) << form;
    // An unknown value kind is refused with an error naming it, and the remaining commands still
    // run.
    EXPECT_NE(run.out.find("error: user-default: expected text, number or date, not 'weekday'"), std::string::npos) << run.out;
}

TEST_F(ProgramTest, QQLogInCompletionsQZoneShareAndStatusPanels) {
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "qq-start\n"
                                           "qq-login cancel\n"
                                           "show\n"
                                           "qq-share-qzone http://l.example/ A%20title D http://i.example/p.png\n"
                                           "state\n"
                                           "qq-login ok TK OID 3600\n"
                                           "qq-userinfo 0 nickname=N%20M figureurl_qq_1=http://f.example/\n"
                                           "qq-start\n"
                                           "qq-login no-network\n"
                                           "qq-start\n"
                                           "qq-login ok TK OID 3600\n"
                                           "qq-userinfo 1\n"
                                           "show\n"
                                           "state\n"
                                           // A later answer of the QQ app reaches the stored completion again.
                                           "qq-login cancel\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.states();
    ASSERT_EQ(states.size(), 3u) << run.out;
    // The "qq-login cancel" after the second state adds a fourth completion, since the stored
    // completion is reached again.
    EXPECT_EQ(states[2]["qq"]["completions"].size(), 4u);
    EXPECT_EQ(states[2]["qq"]["completions"].back(), (json{{"loggedIn", false}, {"data", nullptr}}));
    // The share waits for the log-in it started.
    EXPECT_EQ(states[0]["qq"]["sentToQZone"], json::array());
    // The share started a log-in and is waiting for it, so nothing has been sent yet.
    EXPECT_EQ(states[0]["qq"]["session"]["authorizing"], true);
    const json qq = states[1]["qq"];
    EXPECT_EQ(qq["sentToQZone"],
              (json{{{"url", "http://l.example/"}, {"title", "A title"}, {"description", "D"}, {"image", "http://i.example/p.png"}}}));
    // The share's own log-in replaced the first completion; the later ones are the console's.
    EXPECT_EQ(qq["completions"], (json{{{"loggedIn", false}, {"data", nullptr}},
                                       {{"loggedIn", false}, {"data", nullptr}},
                                       {{"loggedIn", true}, {"data", {{"openid", "OID"}}}}}));
    // Each log-in result shows a status panel, and "show" prints it with its label.
    EXPECT_NE(run.out.find("status panel: \"登录取消\"\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("status panel: \"登录成功\"\n"), std::string::npos) << run.out;
}

TEST_F(ProgramTest, QQCallHistoryKeepsTheLatest) {
    std::string script = "wait\n";
    // Forty calls, each with a distinct return value from r0 to r39.
    for (int i = 0; i < 40; ++i) script += "qq-login-url r" + std::to_string(i) + "\n";
    script += "state\n";
    const ProgramRun run = runScriptOnSite(script);
    ASSERT_EQ(run.status, 0) << run.err;
    const json calls = run.lastState()["qq"]["calls"];
    // The history keeps only the latest 32 calls. 40 - 32 = 8 are dropped, so r8 is the oldest
    // kept and r39 the newest.
    ASSERT_EQ(calls.size(), 32u);
    EXPECT_EQ(calls.front()["ret"], "r8");
    EXPECT_EQ(calls.back()["ret"], "r39");
}

}  // namespace
