/*
 * Drives ShareServiceClient, a process-wide instance. Its share and getUserInfo calls queue
 * callbacks, and the driver answers the oldest waiting one with reportShareResult or reportLogin.
 * The tests also cover refusing a share at once when the WeChat library is absent, masking secrets
 * in registration and state lines, and accepting returning URLs by scheme. They also check that
 * file attachments are read when made and that reset() drops callbacks without calling them. Each
 * test starts from reset instances of both the client and WeChatLibrary.
 */
#include "platform/social/ShareServiceClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace platform::social {
namespace {

class ShareServiceClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShareServiceClient::reset();
        WeChatLibrary::reset();
    }
    ShareServiceClient& client() { return ShareServiceClient::shared(); }

    // Builds a news record in which only the title varies, so answers can be matched to shares by
    // title.
    ShareRecord record(std::string title) {
        return client().makeShareRecord("text", "text", nullptr, std::move(title), "http://127.0.0.1/", "text",
                                        MediaTypeNews);
    }
};

TEST_F(ShareServiceClientTest, ResultsAnswerTheOldestPendingShare) {
    std::vector<std::pair<std::string, ShareResult>> answers;
    // Both shares wait for an answer because nothing has reported a result yet.
    for (const char* title : {"first", "second"})
        client().share(record(title), 24, std::nullopt, false,
                       [&answers, title](const ShareResult& r) { answers.emplace_back(title, r); });
    ASSERT_EQ(client().pendingShareCount(), 2u);

    // The first report answers the oldest share ("first") and carries code -7 and "denied" as its
    // error.
    EXPECT_TRUE(client().reportShareResult(ShareStateFail, -7, "denied"));
    EXPECT_TRUE(client().reportShareResult(ShareStateSuccess));
    // A third report finds nothing waiting and returns false.
    EXPECT_FALSE(client().reportShareResult(ShareStateSuccess));

    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].first, "first");
    EXPECT_EQ(answers[0].second.target, 24);
    EXPECT_EQ(answers[0].second.state, ShareStateFail);
    ASSERT_TRUE(answers[0].second.error);
    EXPECT_EQ(answers[0].second.error->code, -7);
    EXPECT_EQ(answers[0].second.error->description, "denied");
    EXPECT_EQ(answers[1].first, "second");
    // A success reported without error details leaves the error empty.
    EXPECT_FALSE(answers[1].second.error);
    EXPECT_EQ(client().pendingShareCount(), 0u);
}

TEST_F(ShareServiceClientTest, PendingQueueDropsTheOldestUnansweredWhenFull) {
    std::vector<int> answered;
    // Three more shares than the pending limit can hold.
    const int total = static_cast<int>(ShareServiceClient::kMaxPending) + 3;
    for (int i = 0; i < total; ++i)
        client().share(record(std::to_string(i)), 22, std::nullopt, false,
                       [&answered, i](const ShareResult&) { answered.push_back(i); });
    EXPECT_EQ(client().pendingShareCount(), ShareServiceClient::kMaxPending);
    // The history of handed shares is capped separately, at kKeptHistory.
    EXPECT_EQ(client().handedShares().size(), ShareServiceClient::kKeptHistory);
    EXPECT_EQ(client().lastShare()->record.title, std::to_string(total - 1));

    // Answer shares until reportShareResult returns false, which means none are pending.
    while (client().reportShareResult(ShareStateSuccess)) {
    }
    ASSERT_EQ(answered.size(), ShareServiceClient::kMaxPending);
    EXPECT_EQ(answered.front(), 3);  // the three oldest were dropped, never called
    // The newest share, index total - 1, is answered last, so answers follow the order of sharing.
    EXPECT_EQ(answered.back(), total - 1);
}

TEST_F(ShareServiceClientTest, LoginAnswersCarryTheRawRecordOnlyOnSuccess) {
    std::vector<std::tuple<bool, UserInfo, bool>> answers;
    auto callback = [&answers](bool ok, const UserInfo& user, const std::optional<ShareError>& error) {
        answers.emplace_back(ok, user, error.has_value());
    };
    client().getUserInfo(22, std::nullopt, callback);
    client().getUserInfo(22, std::nullopt, callback);
    EXPECT_EQ(client().pendingLoginCount(), 2u);
    // userInfoRequests records the target of each call, including duplicates.
    EXPECT_EQ(client().userInfoRequests(), (std::vector<int>{22, 22}));

    // The first request gets success and the raw key/value record.
    client().reportLogin(true, {{"openid", "o-1"}, {"nickname", "Ann"}});
    // A failed login passes an empty rawData and an error, even though a record was supplied.
    client().reportLogin(false, {{"openid", "ignored"}});
    // Both requests are answered, so a third report returns false.
    EXPECT_FALSE(client().reportLogin(true));

    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(std::get<0>(answers[0]));
    EXPECT_EQ(std::get<1>(answers[0]).rawData.at("nickname"), "Ann");
    EXPECT_FALSE(std::get<2>(answers[0]));
    EXPECT_FALSE(std::get<0>(answers[1]));
    EXPECT_TRUE(std::get<1>(answers[1]).rawData.empty());
    EXPECT_TRUE(std::get<2>(answers[1]));
}

TEST_F(ShareServiceClientTest, WeChatShareFailsAtOnceWhenWeChatIsMissing) {
    client().connectWeChat(WeChatScene::All, "wx0123456789abcdef", "secret", WeChatLibrary::shared());
    // The library is marked uninstalled after connecting, so the check happens at share time.
    WeChatLibrary::shared()->setInstalled(false);
    std::optional<ShareResult> result;
    // The callback runs before share returns, because result is inspected right after the call.
    client().share(record("t"), 22, std::nullopt, false, [&result](const ShareResult& r) { result = r; });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->state, ShareStateFail);
    EXPECT_EQ(result->error->code, kErrorAppNotInstalled);
    // A share refused at once is not queued.
    EXPECT_EQ(client().pendingShareCount(), 0u);

    // QQ targets do not depend on WeChat.
    client().share(record("t"), 24, std::nullopt, false, nullptr);
    EXPECT_EQ(client().pendingShareCount(), 1u);
}

TEST_F(ShareServiceClientTest, RegistrationKeepsSecretsOnlyMasked) {
    const std::string appKey = "5a5a5a5a5a5a";
    const std::string wxSecret = "9e9e9e9e9e9e9e9e9e9e9e9e9e9e9e9e";
    const std::string qzoneKey = "fedcba9876543210fedcba9876543210";
    client().registerApp(appKey);
    client().connectWeChat(WeChatScene::Session, "wx0123456789abcdef", wxSecret, WeChatLibrary::shared());
    client().connectQZone("100000001", qzoneKey, std::make_shared<QQMessageClient>(),
                          std::make_shared<QQSessionClient>());

    // registration() exposes each secret only as a masked value with a set flag and a length.
    const ShareRegistration reg = client().registration();
    EXPECT_TRUE(reg.registered);
    EXPECT_EQ(reg.appKey.length, appKey.size());
    ASSERT_EQ(reg.weChat.size(), 1u);
    EXPECT_EQ(reg.weChat[0].scene, WeChatScene::Session);
    EXPECT_EQ(reg.weChat[0].appSecret.length, wxSecret.size());
    ASSERT_TRUE(reg.qZone);
    EXPECT_TRUE(reg.qZone->appKey.set);
    // Only the QZone connection was made, so the qq entry stays empty.
    EXPECT_FALSE(reg.qq);

    std::string state;
    for (const auto& line : client().stateLines()) state += line + "\n";
    // Neither the whole secret nor its first four characters may appear in any state line.
    for (const std::string& secret : {appKey, wxSecret, qzoneKey}) {
        EXPECT_EQ(state.find(secret), std::string::npos) << secret;
        EXPECT_EQ(state.find(secret.substr(0, 4)), std::string::npos) << secret;
    }
    // The 32-character secrets show only as their length.
    EXPECT_NE(state.find("set (32 chars)"), std::string::npos);
}

TEST_F(ShareServiceClientTest, ReturningUrlsAreAcceptedByConnectedSchemeOnly) {
    client().connectWeChat(WeChatScene::All, "wx0123456789abcdef", "s", WeChatLibrary::shared());
    client().connectQQ("100000001", nullptr, nullptr);  // 100000001 = 0x05F5E101
    struct Case {
        const char* url;
        bool accepted;
    } const cases[] = {
        {"wx0123456789abcdef://oauth?code=1", true},
        {"QQ05F5E101://response", true},
        {"qq05f5e101://response", false},
        {"WX0123456789ABCDEF://oauth", false},
        {"tencent100000001://qzapp", false},
        {"no-scheme-here", false},
    };
    // Matching is case-sensitive. The wx app id must match as registered, and the QQ scheme needs
    // the upper-case hex id after "QQ"; the decimal "tencent" form and a string with no scheme are
    // refused.
    for (const auto& c : cases) EXPECT_EQ(client().handleOpenUrl(c.url), c.accepted) << c.url;
    // Every URL offered is recorded, whether it was accepted or not.
    EXPECT_EQ(client().openedUrls().size(), std::size(cases));
}

TEST_F(ShareServiceClientTest, FileAttachmentReadsTheFileWhenMade) {
    // The process id in the folder name keeps parallel runs from sharing files.
    const auto dir = std::filesystem::temp_directory_path() / ("share-client-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "picture.png";
    std::ofstream(file, std::ios::binary) << "first bytes";
    const auto attachment = client().makeAttachmentFromFile(file.string());
    // The file is rewritten after the attachment is made, so the checks below show its bytes and
    // hash were taken at creation.
    std::ofstream(file, std::ios::binary) << "later, longer bytes";

    EXPECT_EQ(attachment->kind, Attachment::Kind::File);
    EXPECT_EQ(attachment->source, file.string());
    EXPECT_TRUE(attachment->readable);
    EXPECT_EQ(attachment->byteCount, std::string("first bytes").size());
    EXPECT_EQ(attachment->contentHash, contentHash("first bytes"));

    const auto missing = client().makeAttachmentFromFile((dir / "missing.png").string());
    // A missing file still yields an attachment, marked unreadable.
    EXPECT_FALSE(missing->readable);
    const auto address = client().makeAttachmentFromUrl("http://127.0.0.1/x.png");
    EXPECT_EQ(address->kind, Attachment::Kind::Url);
    EXPECT_EQ(address->source, "http://127.0.0.1/x.png");
    std::filesystem::remove_all(dir);
}

// reset() empties the pending queue without running the callbacks it held.
TEST_F(ShareServiceClientTest, ResetDropsPendingCallbacksUncalled) {
    bool called = false;
    client().share(record("t"), 24, std::nullopt, false, [&called](const ShareResult&) { called = true; });
    ShareServiceClient::reset();
    EXPECT_EQ(client().pendingShareCount(), 0u);
    EXPECT_FALSE(client().reportShareResult(ShareStateSuccess));
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace platform::social
