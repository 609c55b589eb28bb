// Push notifications: the push client's start, registration by system version
// and user default, the device token under the device identifier, received
// notifications and actions.
#include "app/Globals.h"
#include "platform/device/DeviceInfo.h"
#include "platform/social/PushClient.h"
#include "platform/store/UserDefaults.h"
#include "platform/ui/Application.h"
#include "support/TestDevice.h"

namespace {

namespace ui = platform::ui;
using platform::social::PushClient;
using Kind = ui::RemoteRegistrationCall::Kind;

// Fixture that adds two helpers: reading the registration calls recorded by the shared
// application, and relaunching the client after a stored default.
class PushTest : public testsupport::TestDevice {
protected:
    // Returns by value, so a result taken before a later action keeps its earlier contents.
    static std::vector<ui::RemoteRegistrationCall> calls() { return ui::Application::shared().registrationCalls(); }

    // Stores the user default in the preferences file and starts the client again on them.
    void relaunchWithDefault(const std::string& key, long long value) {
        launch();
        idle();
        auto& defaults = platform::store::UserDefaults::standard();
        defaults.setObject(key, value);
        // If the write is not flushed, the relaunch sees no value and the test no longer checks
        // the default.
        ASSERT_TRUE(defaults.synchronize());
        process_.reset();
        // Dropping the process and resetting the process-wide state makes the second launch a
        // fresh start, so the records read afterwards come from that launch.
        app::resetProcessWideState(true);
        launch();
        idle();
    }
};

// The name becomes the instance's suffix through the lambda in the instantiation; withSettings
// picks which half of the test's checks applies.
struct VersionCase {
    const char* name;
    const char* systemVersion;
    bool withSettings;
};

class PushBySystemVersion : public PushTest, public testing::WithParamInterface<VersionCase> {};

// The version decides the registration path: in the cases below, 5.0 and 7.1.2 make one types
// call, while 8.0 and 10.3 make a settings call followed by a remote notifications call.
TEST_P(PushBySystemVersion, RegistersOnTheMainThread) {
    // Set before launch, because start-up reads the system version.
    platform::device::DeviceInfo::current().systemVersion = GetParam().systemVersion;
    launch();
    idle();
    const auto made = calls();
    if (!GetParam().withSettings) {
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].kind, Kind::RemoteNotificationTypes);
        EXPECT_EQ(made[0].types, 7);
        EXPECT_TRUE(made[0].onMainThread);
        return;
    }
    // Order matters here: the settings call must come before the remote notifications call.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0].kind, Kind::UserNotificationSettings);
    EXPECT_EQ(made[1].kind, Kind::RemoteNotifications);
    EXPECT_TRUE(made[0].onMainThread && made[1].onMainThread);
    const auto& settings = *made[0].settings;
    EXPECT_EQ(settings.types, 7);
    ASSERT_EQ(settings.categories.size(), 1u);
    const auto& category = settings.categories[0];
    EXPECT_EQ(category.identifier, "INVITE_CATEGORY");
    // Both context lists must hold the same single action, so one loop body checks each list
    // through a pointer.
    for (const auto* actions : {&category.defaultContextActions, &category.minimalContextActions}) {
        ASSERT_EQ(actions->size(), 1u);
        const auto& action = actions->front();
        EXPECT_EQ(action.identifier, "ACCEPT_IDENTIFIER");
        EXPECT_EQ(action.title, "Accept");
        EXPECT_EQ(action.activationMode, ui::NotificationActivationMode::Foreground);
        EXPECT_FALSE(action.destructive);
        EXPECT_FALSE(action.authenticationRequired);
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, PushBySystemVersion,
                         testing::Values(VersionCase{"SevenOneUsesTypes", "7.1.2", false},
                                         VersionCase{"FiveUsesTypes", "5.0", false},
                                         VersionCase{"EightUsesSettings", "8.0", true},
                                         VersionCase{"TenUsesSettings", "10.3", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// One closure run together with registered shows that start-up's registration went through the
// client's closure.
TEST_F(PushTest, StartsTheClientWithItsSettingsAndTheLaunchOptions) {
    launch();
    idle();
    const auto record = PushClient::shared().record();
    EXPECT_TRUE(record.started);
    EXPECT_EQ(record.accessId, 2200083915u);
    EXPECT_TRUE(record.accessKey.set);
    EXPECT_EQ(record.closureRuns, 1);
    EXPECT_TRUE(record.registered);
    EXPECT_TRUE(record.launchOptions);
}

class PushDisabled : public PushTest, public testing::WithParamInterface<long long> {};

// Any non-zero value, negative included, disables registration: 0 gives one closure run and some
// calls, while 1 and -1 give no run and no calls, yet the client starts with the launch options.
TEST_P(PushDisabled, NonZeroDefaultKeepsFromRegisteringButStillStartsTheClient) {
    relaunchWithDefault("DisableRemoteNotification", GetParam());
    const auto record = PushClient::shared().record();
    EXPECT_TRUE(record.started);
    EXPECT_TRUE(record.launchOptions);
    EXPECT_EQ(record.closureRuns, GetParam() == 0 ? 1 : 0);
    EXPECT_EQ(calls().empty(), GetParam() != 0);
}

INSTANTIATE_TEST_SUITE_P(Values, PushDisabled, testing::Values(0, 1, -1));

TEST_F(PushTest, UnregisteredClientKeepsTheClosureFromRegistering) {
    // No idle yet, so the closure's queued main-thread part sees the unregistered flag set below.
    launch();
    // The closure's main-thread part has not run yet.
    PushClient::shared().setUnregistered(true);
    idle();
    EXPECT_TRUE(calls().empty());
}

// Each token received is recorded as a device, and both the account and the first device carry the
// 36-character identifier from start-up.
TEST_F(PushTest, DeviceTokenIsRegisteredUnderTheDeviceIdentifier) {
    launch();
    idle();
    auto& application = ui::Application::shared();
    // The explicit length of 4 keeps every byte of the literal, so the recorded token must match
    // it byte for byte.
    application.delegate()->didRegisterForRemoteNotifications(application, std::string("\x01\xab\x00\xff", 4));
    application.delegate()->didRegisterForRemoteNotifications(application, "second");
    const auto record = PushClient::shared().record();
    ASSERT_EQ(gStrToken.size(), 36u);
    EXPECT_EQ(record.account, gStrToken);
    ASSERT_EQ(record.devices.size(), 2u);
    EXPECT_EQ(record.devices[0].account, gStrToken);
    EXPECT_EQ(record.devices[0].deviceToken, std::string("\x01\xab\x00\xff", 4));
}

TEST_F(PushTest, NotificationGoesToTheClientAndChangesNothingOnScreen) {
    launch();
    idle();
    auto& application = ui::Application::shared();
    // Snapshots taken before the notification arrives; the checks below compare against them.
    const auto screen = visible();
    const auto scripts = tabPage(2)->webView()->evaluatedScripts().size();
    application.delegate()->didReceiveRemoteNotification(application, {{"aps.alert", "hello"}});
    idle();
    const std::vector<ui::NotificationPayload> handed{{{"aps.alert", "hello"}}};
    EXPECT_EQ(PushClient::shared().record().notifications, handed);
    EXPECT_EQ(visible(), screen);
    EXPECT_TRUE(application.overlays().empty());
    EXPECT_EQ(tabPage(2)->webView()->evaluatedScripts().size(), scripts);
}

// The completion runs exactly once for the known identifier, an unknown one and the empty one, and
// no overlay appears.
TEST_F(PushTest, ActionCompletesExactlyOnceWhateverItsIdentifier) {
    launch();
    idle();
    auto& application = ui::Application::shared();
    for (const char* identifier : {"ACCEPT_IDENTIFIER", "OTHER", ""}) {
        // Reset on each pass, so one identifier's extra completion cannot count toward the next.
        int completions = 0;
        application.delegate()->handleActionWithIdentifier(application, identifier, {}, [&] { ++completions; });
        idle();
        EXPECT_EQ(completions, 1) << identifier;
    }
    EXPECT_TRUE(application.overlays().empty());
}

}  // namespace
