// Returning URLs: routed by exact scheme to the share client or the QQ
// clients, and only from an allowed source application when one is named.
#include "platform/social/ShareServiceClient.h"
#include "platform/ui/Application.h"
#include "support/TestDevice.h"

namespace {

namespace social = platform::social;

// From the shipped settings: WeChat id, QQ id 1104785563 = 0x41D9B09B.
const std::string kWeChat = "wx3c8e51a07b9d24f6://oauth?code=1";
// The case-differing and prefix rows in the table below each differ from one of these three
// schemes by a single change.
const std::string kQQCallback = "QQ41D9B09B://response_from_qq?source=qq";
const std::string kTencent = "tencent1104785563://qzapp/mqzone/0?generalpastboard=1";

// Where a returning URL is expected to end up; Nowhere means that no client records it.
enum class Goes { Nowhere, ShareClient, QQ };

// A source of nullopt names no source application and skips the source check; legacy goes in as
// the third argument, and the Legacy rows expect the same routing as the plain ones.
struct Route {
    const char* name;
    std::string url;
    std::optional<std::string> source;
    bool legacy;
    Goes goes;
};

class ReturningUrls : public testsupport::TestDevice, public testing::WithParamInterface<Route> {};

TEST_P(ReturningUrls, RouteByExactScheme) {
    launch();
    idle();
    const auto& route = GetParam();
    const auto& registration = social::ShareServiceClient::shared().registration();
    // Client handles are taken before the open, so the counts below are read from the same
    // clients.
    const auto qqMessages = registration.qq->messageClient;
    const auto qqSession = registration.qq->sessionClient;

    const bool answer = platform::ui::Application::shared().openReturningUrl(route.url, route.source, route.legacy);

    EXPECT_TRUE(answer);  // the share client knows its schemes; everything else is answered YES
    const auto shareOpened = social::ShareServiceClient::shared().openedUrls();
    // Each client must see exactly one URL on its own route and none on any other.
    EXPECT_EQ(shareOpened.size(), route.goes == Goes::ShareClient ? 1u : 0u);
    EXPECT_EQ(qqMessages->handedUrls().size(), route.goes == Goes::QQ ? 1u : 0u);
    EXPECT_EQ(qqSession->handledUrls().size(), route.goes == Goes::QQ ? 1u : 0u);
    if (route.goes == Goes::QQ) {
        EXPECT_TRUE(qqMessages->handedUrls()[0].withDelegate);
    }
}

// Scheme matching is exact: a change of case or an extra character routes nowhere. A named source
// must be one of the allowed ones, and an empty source counts as named and not allowed.
INSTANTIATE_TEST_SUITE_P(
    Table, ReturningUrls,
    testing::Values(Route{"WeChatToShareClient", kWeChat, std::nullopt, false, Goes::ShareClient},
                    Route{"QQCallbackToShareClient", kQQCallback, std::nullopt, false, Goes::ShareClient},
                    Route{"TencentToQQClients", kTencent, std::nullopt, false, Goes::QQ},
                    Route{"LegacyCallbackRoutesTheSame", kWeChat, std::nullopt, true, Goes::ShareClient},
                    Route{"LegacyTencent", kTencent, std::nullopt, true, Goes::QQ},
                    Route{"AllowedSourceWeChat", kWeChat, "example.social.wechat", false, Goes::ShareClient},
                    Route{"AllowedSourceTencent", kTencent, "example.social.qq", false, Goes::QQ},
                    Route{"UnknownSourceIgnored", kWeChat, "example.evil", false, Goes::Nowhere},
                    Route{"UnknownSourceTencentIgnored", kTencent, "example.evil", false, Goes::Nowhere},
                    Route{"EmptySourceIgnored", kQQCallback, "", false, Goes::Nowhere},
                    Route{"SchemeCaseDiffers", "WX3C8E51A07B9D24F6://oauth", std::nullopt, false, Goes::Nowhere},
                    Route{"QQCallbackLowerCase", "qq41d9b09b://x", std::nullopt, false, Goes::Nowhere},
                    Route{"TencentCaseDiffers", "Tencent1104785563://x", std::nullopt, false, Goes::Nowhere},
                    Route{"OtherScheme", "http://example.com/", std::nullopt, false, Goes::Nowhere},
                    Route{"NoScheme", "just text", std::nullopt, false, Goes::Nowhere},
                    Route{"SchemePrefixOnly", "wx3c8e51a07b9d24f6x://a", std::nullopt, false, Goes::Nowhere}),
    [](const auto& info) { return std::string(info.param.name); });

class ReturningUrlAnswers : public testsupport::TestDevice {};

TEST_F(ReturningUrlAnswers, TencentAnswerComesFromTheSessionClientWhenItCanHandle) {
    launch();
    idle();
    // The registration is copied, but its client handles reach the clients the application uses,
    // so the settings made through them take effect.
    const auto qq = *social::ShareServiceClient::shared().registration().qq;
    auto& application = platform::ui::Application::shared();

    qq.sessionClient->setHandleAnswer(false);
    // While the session client can handle the URL, its answer becomes the result, so false here.
    EXPECT_FALSE(application.openReturningUrl(kTencent, std::nullopt));

    // One it cannot handle still reaches the message client and is answered YES.
    qq.sessionClient->setCanHandle(false);
    EXPECT_TRUE(application.openReturningUrl(kTencent, std::nullopt));
    // The message client saw both opens, while the session client handled only the first, the one
    // it could handle.
    EXPECT_EQ(qq.messageClient->handedUrls().size(), 2u);
    EXPECT_EQ(qq.sessionClient->handledUrls().size(), 1u);
}

}  // namespace
