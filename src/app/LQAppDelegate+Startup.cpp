// Start-up steps that talk to the outside clients and build the user agent.
#include "app/Globals.h"
#include "app/LQAppDelegate.h"
#include "platform/core/Text.h"
#include "platform/social/QQClients.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/social/StatisticsClient.h"
#include "platform/social/WeChatLibrary.h"
#include "platform/store/Bundle.h"
#include "platform/store/UserDefaults.h"
#include "platform/web/WebView.h"
#include "services/TVKUser.h"

namespace social = platform::social;

// Statistics are reported once a day over Wi-Fi only, without crash reports, under the channel and
// app key from the settings; all options are set before the client starts.
void LQAppDelegate::setupStatistics() {
    auto& statistics = social::StatisticsClient::shared();
    statistics.setCrashReportEnabled(false);
    statistics.setChannelId(settings_.statisticsChannelId);
    statistics.setReportPolicy(social::ReportPolicy::OnceADay);
    statistics.setDebugOutput(false);
    statistics.setWifiOnly(true);
    statistics.setSessionResumeInterval(1.0);
    statistics.startWithAppKey(settings_.statisticsAppKey);
}

namespace {

// The source id: the "sourceid.dat" resource as UTF-8 without its line feeds;
// "" when it is missing, unreadable or no valid UTF-8.
std::string sourceId() {
    auto text = platform::store::Bundle::main().readResource("sourceid", "dat");
    if (!text || !platform::isValidUtf8(*text)) return "";
    std::erase(*text, '\n');
    return *text;
}

}  // namespace

// Builds the user agent from the web view's own: it appends the client tag, the identifier text
// twice and the source id, then registers the result as the UserAgent default.
void LQAppDelegate::ModifyUseragent() {
    const std::string source = sourceId();
    const auto uuid = TVKUser().getUUID();
    // gStrToken holds the bare identifier, or is empty when there is none, unlike the agent
    // fields.
    gStrToken = uuid.value_or("");
    // Without an identifier the fields carry the missing-object text.
    const std::string token = platform::describe(uuid);
    const std::string base = platform::web::WebView::create({})->stringByEvaluatingJavaScript("navigator.userAgent");
    // With base B, token T and source S, the agent reads
    // B;qlb-iphone;{mac:T};{token:T};{extendID:S}.
    const std::string agent = base + ";qlb-iphone;{mac:" + token + "};{token:" + token + "};{extendID:" + source + "}";
    platform::store::UserDefaults::standard().registerDefaults({{"UserAgent", agent}});
}

// One WeChat library and the two QQ clients are shared across the connections; the QQ clients are
// also kept on the delegate for routing returning URLs.
void LQAppDelegate::setupShare() {
    auto& client = social::ShareServiceClient::shared();
    auto wechat = social::WeChatLibrary::shared();
    qqMessageClient_ = social::QQMessageClient::shared();
    qqSessionClient_ = std::make_shared<social::QQSessionClient>(settings_.qqAppId);
    client.registerApp(settings_.shareAppKey);
    // WeChat is connected for three scenes with the same app id and secret.
    client.connectWeChat(social::WeChatScene::All, settings_.wechatAppId, settings_.wechatAppSecret, wechat);
    client.connectWeChat(social::WeChatScene::Session, settings_.wechatAppId, settings_.wechatAppSecret, wechat);
    client.connectWeChat(social::WeChatScene::Timeline, settings_.wechatAppId, settings_.wechatAppSecret, wechat);
    client.connectQQ(settings_.qqAppId, qqMessageClient_, qqSessionClient_);
    client.connectQZone(settings_.qqAppId, settings_.qzoneAppKey, qqMessageClient_, qqSessionClient_);
}
