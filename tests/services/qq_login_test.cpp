// The QQ log-in of the user object on a started client: the log-in's states,
// the saved session, the status panels, the log-in address and the QZone share.
#include <gtest/gtest.h>

#include "platform/core/WallClock.h"
#include "platform/social/QQClients.h"
#include "platform/store/Keychain.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressPanels.h"
#include "services/QQUserRecord.h"
#include "services/ServiceSettings.h"
#include "services/TVKUser.h"
#include "support/CaseName.h"
#include "support/TestDevice.h"
#include "web/PercentCoding.h"

namespace {

namespace social = platform::social;
using platform::store::UserDefaults;

// Fixed instant that SetUp installs as the wall clock; every expiry below is written as kNow plus
// an offset, so "expires later" is judged against this value and never against real time.
constexpr double kNow = 1'700'000'000;

// One call of the log-in completion: the flag it was given and the login data, if any.
struct Outcome {
    bool loggedIn = false;
    std::optional<QQLoginData> data;
};

class QQLoginTest : public testsupport::TestDevice {
protected:
    // The client is launched and left idle before the clock is pinned, so each test starts from
    // the running client's shared user with no log-in started.
    void SetUp() override {
        TestDevice::SetUp();
        launch();
        idle();
        platform::setWallClock([] { return kNow; });
        user_ = TVKUser::sharedUser();
    }

    // Re-read on every call from the user instead of cached, so each check sees whatever session
    // the user holds at that moment.
    std::shared_ptr<social::QQSessionClient> session() const { return user_->qqSession(); }
    // Starts a log-in whose outcomes are collected in `outcomes_`.
    void login() {
        // Each call of the stored completion appends one Outcome, so outcomes_.size() counts how
        // often the user invoked it.
        user_->loginQQWithCompletionHandler(
            [this](bool loggedIn, const std::optional<QQLoginData>& data) { outcomes_.push_back({loggedIn, data}); });
    }
    static std::shared_ptr<platform::ui::View> windowView() {
        return platform::ui::Application::shared().keyWindow()->view();
    }
    // The label of the topmost panel on the window, "" when none.
    static std::string panelText() {
        const auto panel = platform::ui::topPanel(*windowView());
        return panel ? panel->labelText() : "";
    }
    // Counts every subview of the key window's view, so it is zero only when no panel of any kind
    // is left.
    static std::size_t panelCount() { return windowView()->subviews().size(); }
    static std::optional<nlohmann::json> saved(const std::string& key) {
        return UserDefaults::standard().objectForKey(key);
    }
    static std::optional<std::string> savedToken() {
        return platform::store::Keychain::shared()->read(kDeviceIdService, kQQTokenKey);
    }
    // Writes the three parts a restore reads: the token into the keychain, and the open id and
    // optional expiry into UserDefaults. With nullopt the expiry key is not written at all.
    static void saveSession(std::optional<double> expiry, const std::string& token = "saved-token") {
        platform::store::Keychain::shared()->write(token, kDeviceIdService, kQQTokenKey);
        UserDefaults::standard().setObject(kQQOpenIdKey, "saved-openid");
        if (expiry) UserDefaults::standard().setObject(kQQExpirationDateKey, *expiry);
    }
    // The body is an ordered_json, so its keys keep insertion order; the exact userInfo dump
    // checked in the first test depends on that.
    static social::QQUserInfoAnswer answer(int retCode, nlohmann::ordered_json data) { return {retCode, std::move(data)}; }

    std::shared_ptr<TVKUser> user_;
    std::vector<Outcome> outcomes_;
};

TEST_F(QQLoginTest, AFinishedLogInSavesTheSessionFetchesTheRecordAndCompletesWithIt) {
    login();
    // The log-in must ask exactly once, for these three permissions, and not in a browser.
    const auto authorizations = session()->authorizations();
    ASSERT_EQ(authorizations.size(), 1u);
    EXPECT_EQ(authorizations[0].permissions,
              (std::vector<std::string>{"get_user_info", "get_simple_userinfo", "add_share"}));
    EXPECT_FALSE(authorizations[0].inBrowser);
    EXPECT_EQ(session()->appId(), "1104785563");

    // The session expires one hour after kNow; that value must come back unchanged from
    // UserDefaults.
    ASSERT_TRUE(session()->finishLogin("tok", "OPENID", kNow + 3600));
    // The session is saved before the record is asked for; the token only in the keychain.
    EXPECT_EQ(savedToken(), "tok");
    EXPECT_FALSE(saved(kQQTokenKey));
    EXPECT_EQ(saved(kQQOpenIdKey), "OPENID");
    EXPECT_EQ(saved(kQQExpirationDateKey), kNow + 3600);
    // Finishing the log-in leaves exactly one user-info request waiting, and the completion has
    // not been called yet.
    EXPECT_EQ(session()->pendingUserInfo(), 1u);
    EXPECT_EQ(panelText(), "请稍候...");
    EXPECT_TRUE(outcomes_.empty());

    advance(2);
    EXPECT_EQ(panelText(), "请稍候...");  // its own hide is 10 s away
    ASSERT_TRUE(session()->answerUserInfo(
        answer(0, {{"ret", 0}, {"nickname", "小明"}, {"figureurl_qq_1", "http://q.example/1.png"}, {"gender", "男"}})));
    // The wait panel goes at once; the success panel shows for one second.
    EXPECT_EQ(panelText(), "登录成功");
    EXPECT_EQ(panelCount(), 1u);
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_TRUE(outcomes_[0].loggedIn);
    // The login data carries the nickname, the open id and figureurl, which is taken from
    // figureurl_qq_1. Gender stays in userInfo but is not passed on.
    EXPECT_EQ(outcomes_[0].data, (QQLoginData{{"nickname", "小明"}, {"openid", "OPENID"},
                                              {"figureurl", "http://q.example/1.png"}}));
    EXPECT_EQ(user_->userInfo().dump(),
              R"({"ret":0,"nickname":"小明","figureurl_qq_1":"http://q.example/1.png","gender":"男"})");
    EXPECT_EQ(saved(kQQNickNameKey), "小明");
    EXPECT_EQ(saved(kQQFigureUrlKey), "http://q.example/1.png");
    // One second after the answer the success panel is gone and nothing else remains on the
    // window.
    advance(1);
    EXPECT_EQ(panelCount(), 0u);
}

// Timeline: the wait panel appears at t=0, so its hide is due at t=10. The success panel is gone
// at t=1, and a new 60 s status is shown then. It is still up at t=9.5, but at t=10 the old
// scheduled hide removes it anyway.
TEST_F(QQLoginTest, TheWaitPanelsScheduledHideStillRunsAndHidesWhateverIsTopmost) {
    login();
    session()->finishLogin("tok", "OPENID", kNow + 3600);
    session()->answerUserInfo(answer(0, {{"nickname", "n"}}));
    advance(1);
    EXPECT_EQ(panelCount(), 0u);
    user_->showStatusString("其他", 60);
    advance(8.5);
    EXPECT_EQ(panelText(), "其他");
    advance(0.5);  // 10 s after the wait panel
    EXPECT_EQ(panelCount(), 0u);
}

// play drives the session into one kind of failure and returns whether the session accepted that
// call; panel is the label expected afterwards.
struct FailureCase {
    std::string name;
    std::function<bool(social::QQSessionClient&)> play;
    std::string panel;
};

class QQLoginFailureTable : public QQLoginTest, public ::testing::WithParamInterface<FailureCase> {};

// Every failure must complete exactly once, with false and no data, save neither the open id nor
// the token, and clear its panel after one second.
TEST_P(QQLoginFailureTable, EndsWithItsPanelAndCompletesWithNo) {
    login();
    ASSERT_TRUE(GetParam().play(*session()));
    EXPECT_EQ(panelText(), GetParam().panel);
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_FALSE(outcomes_[0].loggedIn);
    EXPECT_FALSE(outcomes_[0].data);
    EXPECT_FALSE(saved(kQQOpenIdKey));
    EXPECT_FALSE(savedToken());
    advance(1);
    EXPECT_EQ(panelCount(), 0u);
}

// A cancel shows its own label, while a plain failure and a lost network share the same one. The
// last lambda names each instantiation after its case.
INSTANTIATE_TEST_SUITE_P(
    QQLogin, QQLoginFailureTable,
    ::testing::Values(FailureCase{"Cancelled", [](auto& s) { return s.failLogin(true); }, "登录取消"},
                      FailureCase{"Failed", [](auto& s) { return s.failLogin(false); }, "登录失败"},
                      FailureCase{"NoNetwork", [](auto& s) { return s.reportNoNetwork(); }, "登录失败"}),
    [](const auto& info) { return info.param.name; });

// Old nickname and picture values are seeded first. A non-zero ret must remove both keys, not
// merely leave them, and empty userInfo, yet the completion still reports a log-in carrying only
// the open id.
TEST_F(QQLoginTest, ARecordWithANonZeroCodeStillCompletesWithOnlyTheOpenId) {
    UserDefaults::standard().setObject(kQQNickNameKey, "old");
    UserDefaults::standard().setObject(kQQFigureUrlKey, "old");
    login();
    session()->finishLogin("tok", "OPENID", kNow + 60);
    session()->answerUserInfo(answer(100030, {{"nickname", "ignored"}}));
    EXPECT_TRUE(user_->userInfo().empty());
    EXPECT_FALSE(saved(kQQNickNameKey));
    EXPECT_FALSE(saved(kQQFigureUrlKey));
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_TRUE(outcomes_[0].loggedIn);
    EXPECT_EQ(outcomes_[0].data, (QQLoginData{{"openid", "OPENID"}}));
    EXPECT_EQ(panelText(), "登录成功");
}

// Trace: the first login() is replaced by the firstCalled handler, which the second login()
// replaces in turn, so the failure lands in outcomes_[0]. The third login() then receives both the
// real answer and the stray one, giving three outcomes in total.
TEST_F(QQLoginTest, OnlyTheLatestCompletionHearsAndItHearsEveryLaterOutcome) {
    login();
    bool firstCalled = false;
    user_->loginQQWithCompletionHandler([&](bool, const auto&) { firstCalled = true; });
    login();
    session()->failLogin(false);
    EXPECT_FALSE(firstCalled);
    login();
    session()->finishLogin("tok", "OPENID", kNow + 60);
    session()->answerUserInfo(answer(0, {}));
    // A stray second record answer calls the stored completion once more.
    session()->getUserInfo();
    session()->answerUserInfo(answer(0, {}));
    ASSERT_EQ(outcomes_.size(), 3u);
    EXPECT_FALSE(outcomes_[0].loggedIn);
    EXPECT_TRUE(outcomes_[1].loggedIn);
    EXPECT_TRUE(outcomes_[2].loggedIn);
}

// expiryFromNow is an offset in seconds from kNow, or absent; restored is the expected return of
// loadSavedSession.
struct SavedCase {
    std::string name;
    std::optional<double> expiryFromNow;
    std::string token;
    bool restored;
};

class SavedSessionTable : public QQLoginTest, public ::testing::WithParamInterface<SavedCase> {};

TEST_P(SavedSessionTable, RestoresOnlyASessionThatExpiresLater) {
    const auto& c = GetParam();
    saveSession(c.expiryFromNow ? std::optional(kNow + *c.expiryFromNow) : std::nullopt, c.token);
    EXPECT_EQ(user_->loadSavedSession(), c.restored);
    // The open id is expected in the session whenever the expiry is strictly after kNow, even when
    // restore returns false. The token is expected only when it is also non-empty. For example,
    // LaterButNoToken (60 s, "") gets the open id, no token, and returns false.
    const bool handedOver = c.expiryFromNow && *c.expiryFromNow > 0;
    EXPECT_EQ(session()->accessToken().has_value(), handedOver && !c.token.empty());
    EXPECT_EQ(session()->openId(), handedOver ? std::optional<std::string>("saved-openid") : std::nullopt);
}

// An offset of 0 fails because the expiry must be strictly later than now; 0.001 s is already
// enough.
INSTANTIATE_TEST_SUITE_P(QQLogin, SavedSessionTable,
                         ::testing::Values(SavedCase{"Missing", std::nullopt, "t", false},
                                           SavedCase{"ExpiresNow", 0.0, "t", false},
                                           SavedCase{"Expired", -1.0, "t", false},
                                           SavedCase{"ExpiresLater", 0.001, "t", true},
                                           SavedCase{"LaterButNoToken", 60.0, "", false}),
                         [](const auto& info) { return info.param.name; });

// A string stored where the expiry number belongs is read as no expiry at all.
TEST_F(QQLoginTest, ASavedExpiryThatIsNoDateCountsAsMissing) {
    saveSession(std::nullopt);
    UserDefaults::standard().setObject(kQQExpirationDateKey, "tomorrow");
    EXPECT_FALSE(user_->loadSavedSession());
}

// The saved expiry is 10 s in the past. Logout still returns true, calls the session's logout
// once, and leaves all three saved parts unchanged.
TEST_F(QQLoginTest, LogoutHandsTheSavedSessionOverAndKeepsIt) {
    saveSession(kNow - 10);
    EXPECT_TRUE(user_->logout());
    EXPECT_EQ(session()->logouts(), 1u);
    EXPECT_EQ(savedToken(), "saved-token");
    EXPECT_EQ(saved(kQQOpenIdKey), "saved-openid");
    EXPECT_EQ(saved(kQQExpirationDateKey), kNow - 10);
}

// Expected layout: in ckurl, "?" stays but "=" and "&" become %3D and %26. did is the device id
// from the keychain. qqlogin is percent-escaped JSON with ":" and "," left bare. The token is
// escaped twice, so "%" becomes %25 and then %2525. The number 1 in level arrives as the string
// "1", and the space in the nickname becomes %20.
TEST_F(QQLoginTest, TheLogInAddressIsExactAndNoValueCanAddOrCutAParameter) {
    auto settings = services::serviceSettings();
    settings.qqLoginRoot = "http://qq.test";
    services::setServiceSettings(settings);
    platform::store::Keychain::shared()->write("0A1B2C3D-0000-4000-8000-00000000ABCD", kDeviceIdService,
                                               kDeviceIdAccount);
    session()->setAccessToken("a%b&c=d+e#f");
    session()->setOpenId("O1");
    user_->userInfo() = nlohmann::ordered_json{{"nickname", "名 x"}, {"level", 1}};
    EXPECT_EQ(user_->composeLoginUrl("http://m.x/cb?a=1&b=2"),
              "http://qq.test/app/qq/android/?type=login&ckurl=http://m.x/cb?a%3D1%26b%3D2"
              "&phoneid=1&did=0A1B2C3D-0000-4000-8000-00000000ABCD&"
              "qqlogin=%7B%22token%22:%22a%2525b%2526c%253Dd%252Be%2523f%22,%22openid%22:%22O1%22,"
              "%22nickname%22:%22%E5%90%8D%20x%22,%22level%22:%221%22%7D");
}

// Without a token or open id both JSON fields carry the text "(null)". The 36 characters after
// &did= must equal getUUID().
TEST_F(QQLoginTest, TheLogInAddressWithoutASessionCarriesTheMissingObjectText) {
    auto settings = services::serviceSettings();
    settings.qqLoginRoot = "https://qq.test";
    services::setServiceSettings(settings);
    const auto address = user_->composeLoginUrl("r");
    const auto did = address.find("&did=");
    ASSERT_NE(did, std::string::npos);
    EXPECT_EQ(address.substr(did + 5, 36), *user_->getUUID());
    EXPECT_EQ(address.substr(0, did), "https://qq.test/app/qq/android/?type=login&ckurl=r&phoneid=1");
    EXPECT_EQ(address.substr(did + 5 + 36),
              "&qqlogin=%7B%22token%22:%22(null)%22,%22openid%22:%22(null)%22%7D");
}

// The user record holds what a user typed: it reaches the log-in text as JSON
// string content, so the text stays one object with exactly its own keys.
struct LoginTextCase {
    std::string name;
    nlohmann::ordered_json record;
    // The escaped log-in parameter when it is fixed exactly; empty otherwise.
    std::string exact;
    // Prints only the case name, so failure messages name the case instead of dumping the record's
    // raw bytes.
    friend void PrintTo(const LoginTextCase& c, std::ostream* out) { *out << c.name; }
};

class LoginTextTable : public QQLoginTest, public ::testing::WithParamInterface<LoginTextCase> {};

TEST_P(LoginTextTable, StaysOneObjectWhoseKeysAreTheTokenTheOpenIdAndTheRecordsNames) {
    const auto& c = GetParam();
    session()->setAccessToken("t=1&2");
    session()->setOpenId("OPEN");
    user_->userInfo() = c.record;
    const auto address = user_->composeLoginUrl("http://m.x/cb");

    // A query parser sees the address's own parameters and nothing else.
    const auto query = address.substr(address.find('?') + 1);
    std::vector<std::string> names;
    std::string login;
    // Splits on every '&' and takes each field's name up to its first '='. Running while start <=
    // size means a trailing empty field would still show up as an extra name and fail the
    // comparison below.
    for (std::size_t start = 0; start <= query.size();) {
        const auto end = std::min(query.find('&', start), query.size());
        const auto field = query.substr(start, end - start);
        const auto eq = field.find('=');
        names.push_back(field.substr(0, eq));
        if (names.back() == "qqlogin") login = field.substr(eq + 1);
        start = end + 1;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"type", "ckurl", "phoneid", "did", "qqlogin"}));
    // Only cases that pin the exact text compare it; the rest are checked by structure alone.
    if (!c.exact.empty()) {
        EXPECT_EQ("qqlogin=" + login, c.exact);
    }

    // One percent-decode must yield text that parses as a single JSON value; parse throws
    // otherwise, failing the case.
    const auto decoded = web::decodeFromPercentEscapeString(login);
    ASSERT_TRUE(decoded);
    const auto parsed = nlohmann::ordered_json::parse(*decoded);
    std::vector<std::string> keys;
    for (const auto& [key, value] : parsed.items()) keys.push_back(key);
    std::vector<std::string> expectedKeys{"token", "openid"};
    for (const auto& [key, value] : c.record.items()) expectedKeys.push_back(key);
    // Order matters: token, then openid, then the record's own keys in the record's order, with
    // nothing added or lost.
    EXPECT_EQ(keys, expectedKeys);
    // The token and open id were escaped once more before they went in.
    EXPECT_EQ(web::decodeFromPercentEscapeString(parsed["token"].get<std::string>()), "t=1&2");
    EXPECT_EQ(parsed["openid"], "OPEN");
    // Each record value must appear as services::textForm of that value; in the Plain case both 1
    // and true come out as "1".
    for (const auto& [key, value] : c.record.items()) EXPECT_EQ(parsed[key], services::textForm(value)) << key;
}

// In QuoteAddsNoKey the quote inside the nickname arrives as %5C%22, an escaped quote, so the
// whole value stays one string and no second openid key appears.
INSTANTIATE_TEST_SUITE_P(
    QQLogin, LoginTextTable,
    ::testing::Values(
        LoginTextCase{"Plain",
                      {{"nickname", "名 x"}, {"level", 1}, {"vip", true}},
                      "qqlogin=%7B%22token%22:%22t%253D1%25262%22,%22openid%22:%22OPEN%22,"
                      "%22nickname%22:%22%E5%90%8D%20x%22,%22level%22:%221%22,%22vip%22:%221%22%7D"},
        LoginTextCase{"QuoteAddsNoKey",
                      {{"nickname", "x\",\"openid\":\"VICTIM"}},
                      "qqlogin=%7B%22token%22:%22t%253D1%25262%22,%22openid%22:%22OPEN%22,"
                      "%22nickname%22:%22x%5C%22,%5C%22openid%5C%22:%5C%22VICTIM%22%7D"},
        LoginTextCase{"QuoteInAName", {{"a\":\"b", "c"}}, ""},
        LoginTextCase{"Backslashes", {{"nickname", "a\\"}, {"city", "\\\"}"}}, ""},
        LoginTextCase{"ControlCharacters", {{"nickname", std::string("a\n\tb\x01\0c", 7)}}, ""},
        LoginTextCase{"LineSeparators", {{"nickname", "x\u2028y\u2029z"}}, ""},
        LoginTextCase{"ParameterCharacters", {{"nickname", "a&b=c+d#e%f"}}, ""},
        LoginTextCase{"NonTextValues", {{"tags", {"a\"b", 2}}, {"none", nullptr}, {"n", 1.5}}, ""}),
    testsupport::CaseName());

// Four candidate open ids exist here: from finishLogin, from UserDefaults, from the session
// setter, and from the record. The completion must carry the one saved under kQQOpenIdKey when the
// answer arrives.
TEST_F(QQLoginTest, TheRecordAnswerTakesTheOpenIdFromTheSavedSession) {
    login();
    session()->finishLogin("tok", "FROM-LOGIN", kNow + 60);
    UserDefaults::standard().setObject(kQQOpenIdKey, "SAVED");
    session()->setOpenId("SESSION");
    session()->answerUserInfo(answer(0, {{"openid", "RECORD"}, {"nickname", "n"}}));
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_EQ(outcomes_[0].data, (QQLoginData{{"nickname", "n"}, {"openid", "SAVED"}}));
}

// With a null completion, no outcome may throw and each still shows its panel. advance(10) lets
// each round's timed hides, including the 10 s wait-panel hide, run out before the next round
// reads the top panel.
TEST_F(QQLoginTest, WithoutACompletionEveryOutcomeStillShowsItsPanel) {
    const std::vector<std::pair<std::function<void()>, std::string>> outcomes{
        {[this] { session()->failLogin(true); }, "登录取消"},
        {[this] { session()->failLogin(false); }, "登录失败"},
        {[this] { session()->reportNoNetwork(); }, "登录失败"},
        {[this] {
             session()->finishLogin("tok", "OPENID", kNow + 60);
             session()->answerUserInfo(answer(0, {}));
         },
         "登录成功"},
    };
    for (const auto& [play, panel] : outcomes) {
        user_->loginQQWithCompletionHandler(nullptr);
        EXPECT_NO_THROW(play());
        EXPECT_EQ(panelText(), panel);
        advance(10);
    }
}

// A token expiring 5 s after kNow sends at once.
TEST_F(QQLoginTest, AQZoneShareGoesAtOnceWithAValidOrRestorableSession) {
    const auto sent = [] { return social::QQMessageClient::shared()->sentToQZone().size(); };
    session()->setAccessToken("live");
    session()->setExpirationDate(kNow + 5);
    user_->addShareToQQZone("http://l", "t", "d", "http://p");
    EXPECT_EQ(sent(), 1u);

    // An expiry equal to kNow counts as expired, but the saved session expiring 100 s later is
    // restored. The share goes out without starting any authorization.
    session()->setExpirationDate(kNow);  // expired; the saved one is not
    saveSession(kNow + 100);
    user_->addShareToQQZone("http://l2", "t2", "d2", "http://p2");
    ASSERT_EQ(sent(), 2u);
    const auto message = social::QQMessageClient::shared()->sentToQZone().back();
    EXPECT_EQ(message.url, "http://l2");
    EXPECT_EQ(message.title, "t2");
    EXPECT_EQ(message.description, "d2");
    EXPECT_EQ(message.previewImageUrl, "http://p2");
    EXPECT_TRUE(session()->authorizations().empty());
}

// Without a session the share starts an authorization instead of sending, and a cancelled log-in
// drops it. After sharing again, finishing the log-in is not enough: the share goes only once the
// user-info answer arrives.
TEST_F(QQLoginTest, AQZoneShareWithoutSessionWaitsForASuccessfulLogIn) {
    const auto sent = [] { return social::QQMessageClient::shared()->sentToQZone().size(); };
    user_->addShareToQQZone("http://l", "t", "d", "http://p");
    EXPECT_EQ(sent(), 0u);
    ASSERT_TRUE(session()->authorizing());
    session()->failLogin(true);  // dropped
    EXPECT_EQ(sent(), 0u);

    user_->addShareToQQZone("http://l", "t", "d", "http://p");
    session()->finishLogin("tok", "OPENID", kNow + 60);
    EXPECT_EQ(sent(), 0u);
    session()->answerUserInfo(answer(0, {}));
    EXPECT_EQ(sent(), 1u);
}

// Request, response and online addresses are all reported as handled, and both delegate callbacks
// return true. None of them adds user info, shows a panel, saves an open id or stores a
// completion.
TEST_F(QQLoginTest, WhatQQSendsBackToTheDelegatesChangesNothing) {
    for (const auto* url : {"tencent1104785563://request/x", "tencent1104785563://response/y",
                            "tencent1104785563://online/z"})
        EXPECT_TRUE(social::QQMessageClient::shared()->handleOpenUrl(url, user_));
    EXPECT_TRUE(user_->onQQApiRequest({"tencent://a"}));
    EXPECT_TRUE(user_->onQQApiResponse({"tencent://b"}));
    EXPECT_TRUE(user_->userInfo().empty());
    EXPECT_EQ(panelCount(), 0u);
    EXPECT_FALSE(saved(kQQOpenIdKey));
    EXPECT_FALSE(user_->completionHandler());
}

}  // namespace
