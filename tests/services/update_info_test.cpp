/*
 * Checks how update descriptions are read, compared as versions and turned into an alert.
 * describe() wraps update children in a UTF-8 info/update document, and parameterised tables feed
 * it to UpdateInfo::read and isVersionGreater. The alert fixture installs a bundle at version 1.5
 * before each test, so isNewerVersionAvailable and showUpdateAlert compare against that version.
 * Alert tests drive the shared Application overlays, press buttons by index, and then check the
 * opened addresses, the log and the overlay count. SetUp and TearDown reset process-wide state and
 * restore the main bundle, so no alert or installed version carries into the next test.
 */
#include <gtest/gtest.h>

#include "app/ClientProcess.h"
#include "platform/core/Log.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Alerts.h"
#include "services/UpdateInfo.h"

namespace {

namespace ui = platform::ui;

// Wraps the given children in an info document element and its update child, which is the only
// place the reader looks, behind a UTF-8 declaration. The prefix is 52 bytes long, and the
// Truncated case relies on that length.
std::string describe(const std::string& updateChildren) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><info><update>" + updateChildren + "</update></info>";
}

// --- Reading the description ---

struct ReadCase {
    // Becomes the test name through the suite's name generator, so it must stay letters, digits
    // and underscores.
    const char* name;
    std::string document;
    // GivesTheValues compares this field by field, not as a whole, so a failure names the field
    // that differs.
    UpdateInfo expected;
};

// Starts from a default-constructed UpdateInfo and applies the lambda, so each case states only
// the fields it expects to differ from the defaults.
UpdateInfo with(auto change) {
    UpdateInfo info;
    change(info);
    return info;
}

class ReadDescription : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadDescription, GivesTheValues) {
    const auto info = UpdateInfo::read(GetParam().document);
    const auto& want = GetParam().expected;
    EXPECT_EQ(info.version, want.version);
    EXPECT_EQ(info.minversion, want.minversion);
    EXPECT_EQ(info.url, want.url);
    EXPECT_EQ(info.title, want.title);
    EXPECT_EQ(info.text, want.text);
    EXPECT_EQ(info.button1, want.button1);
    EXPECT_EQ(info.button2, want.button2);
}

// Any document that is not well-formed, is not UTF-8, has a DOCTYPE or a duplicate attribute, or
// lacks info as its document element with a direct update child gives a wholly default UpdateInfo,
// not a partial one. InvalidUtf8Title also loses its valid version. Truncated keeps the first 60
// bytes: 38 of declaration, 6 for the info tag and 8 for the update tag leave 8 bytes, which end
// just after '<version'.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReadDescription,
    testing::Values(
        ReadCase{"Full",
                 describe("<version value=\"2.1\"/><minversion value=\"1.5\"/><url value=\"http://d.example/a?x=1&amp;y=2\"/>"
                          "<title>\n  新版本 \n</title><text> A&amp;B </text><button1 value=\"更新\"/><button2 value=\"以后\"/>"),
                 with([](UpdateInfo& i) {
                     i.version = "2.1";
                     i.minversion = "1.5";
                     // Entity references are kept as written. The reader does not turn &amp; into
                     // &, so message() can later split text on it.
                     i.url = "http://d.example/a?x=1&amp;y=2";
                     // Title and text come back trimmed of the spaces and line feeds on both
                     // sides, while button labels are taken from the value attribute.
                     i.title = "新版本";
                     i.text = "A&amp;B";
                     i.button1 = "更新";
                     i.button2 = "以后";
                 })},
        ReadCase{"MissingElementsTakeDefaults", describe("<version value=\"3\"/>"),
                 with([](UpdateInfo& i) { i.version = "3"; })},
        ReadCase{"PresentButEmptyGivesEmpty",
                 describe("<version/><minversion/><url/><title/><text></text><button1/><button2 value=\"\"/>"),
                 with([](UpdateInfo& i) { i.version = i.minversion = i.title = i.button1 = i.button2 = ""; })},
        ReadCase{"ValuesNotTextAndTextNotValues",
                 describe("<version>9.9</version><title value=\"T\">X</title>"),
                 with([](UpdateInfo& i) {
                     // Value elements read only the value attribute, so the text 9.9 is ignored
                     // and the element gives an empty string. Text elements read only their text,
                     // so the value T is ignored.
                     i.version = "";
                     i.title = "X";
                 })},
        ReadCase{"FirstOfSeveral", describe("<version value=\"2\"/><version value=\"3\"/>"),
                 with([](UpdateInfo& i) { i.version = "2"; })},
        ReadCase{"OnlyDirectChildren", "<info><wrap><update><version value=\"9\"/></update></wrap></info>", UpdateInfo{}},
        ReadCase{"NestedValueElementIgnored", describe("<x><version value=\"9\"/></x>"), UpdateInfo{}},
        ReadCase{"DocumentElementIsUpdate", "<update><version value=\"9\"/></update>", UpdateInfo{}},
        ReadCase{"NamesAreCaseSensitive", "<info><Update><version value=\"9\"/></Update></info>", UpdateInfo{}},
        ReadCase{"Empty", "", UpdateInfo{}}, ReadCase{"NotXml", "{\"version\":\"9\"}", UpdateInfo{}},
        ReadCase{"Truncated", describe("<version value=\"9\"/>").substr(0, 60), UpdateInfo{}},
        ReadCase{"Doctype", "<!DOCTYPE info><info><update><version value=\"9\"/></update></info>", UpdateInfo{}},
        // Not XML or not UTF-8: nothing of it reaches the alert.
        ReadCase{"InvalidUtf8Title", describe("<version value=\"9\"/><title>\xE9t\xE9</title>"), UpdateInfo{}},
        ReadCase{"Latin1Declared",
                 "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><info><update><version value=\"9\"/></update></info>",
                 UpdateInfo{}},
        ReadCase{"DuplicateAttribute", describe("<version value=\"9\" value=\"8\"/>"), UpdateInfo{}}),
    [](const auto& info) { return std::string(info.param.name); });

// message() splits text on each '&amp;' and ends every piece, even an empty one, with a line feed.
// Two separators give three pieces, so '&amp;&amp;' becomes three line feeds, and an empty text
// still gives one line feed.
TEST(UpdateMessage, EachPieceEndsInALineFeed) {
    const auto message = [](std::string text) {
        UpdateInfo info;
        info.text = std::move(text);
        return info.message();
    };
    EXPECT_EQ(message("A&amp;B"), "A\nB\n");
    EXPECT_EQ(message("A&amp;"), "A\n\n");
    EXPECT_EQ(message(""), "\n");
    EXPECT_EQ(message("&amp;&amp;"), "\n\n\n");
    // Only the complete five-character '&amp;' separates pieces; a bare '&' or an '&amp' without
    // the semicolon stays inside the piece.
    EXPECT_EQ(message("A&B&amp"), "A&B&amp\n");
}

// --- Version order ---

struct OrderCase {
    const char* name;
    const char* version;
    const char* than;
    bool greater;
};

class VersionOrder : public testing::TestWithParam<OrderCase> {};

// isVersionGreater compares byte by byte as text, not as numbers. For 1.10 against 1.9 the first
// difference is '1' against '9' at index 2, so 1.10 is lower. When one string starts the other,
// the longer one is greater, and equal strings are not greater.
TEST_P(VersionOrder, ComparesAsPlainText) {
    EXPECT_EQ(isVersionGreater(GetParam().version, GetParam().than), GetParam().greater);
}

// The high-byte case compares above 'z', which shows that bytes are ordered as unsigned values.
INSTANTIATE_TEST_SUITE_P(Table, VersionOrder,
                         testing::Values(OrderCase{"TenIsBelowNine", "1.10", "1.9", false},
                                         OrderCase{"NineIsAboveTen", "1.9", "1.10", true},
                                         OrderCase{"EqualIsNotGreater", "1.2", "1.2", false},
                                         OrderCase{"LongerWithSameStartIsGreater", "1.0.0", "1.0", true},
                                         OrderCase{"ShorterIsSmaller", "1.0", "1.0.0", false},
                                         OrderCase{"EmptyNeverGreater", "", "0", false},
                                         OrderCase{"AnythingAboveEmpty", "0", "", true},
                                         OrderCase{"CharacterCodeNotNumber", "a", "9", true},
                                         OrderCase{"HighBytesAboveAscii", "\xe7\x89\x88", "z", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The alert ---

class UpdateAlertTest : public testing::Test {
protected:
    // Resets process-wide state, keeps the main bundle for TearDown and installs 1.5, the version
    // each description in these tests is compared with.
    void SetUp() override {
        app::resetProcessWideState(true);
        saved_ = platform::store::Bundle::main();
        install("1.5");
    }
    void TearDown() override {
        // Restores the saved bundle before the reset, so the next test starts from the bundle this
        // one found.
        platform::store::Bundle::setMain(saved_);
        app::resetProcessWideState(true);
    }
    void install(const std::string& version) {
        // Keeps the saved bundle's directory and swaps only the version, so later checks treat the
        // given version as installed.
        platform::store::Bundle::setMain(platform::store::Bundle(saved_.dir(), version));
    }
    // Looks only at the top overlay; tests that stack another alert on top use alertCount instead.
    static std::shared_ptr<UpdateAlert> alert() { return ui::Application::shared().topOverlay<UpdateAlert>(); }
    // Counts every overlay, not only update alerts.
    static std::size_t alertCount() { return ui::Application::shared().overlays().size(); }

private:
    // SetUp replaces this value; the "." only lets the fixture be constructed.
    platform::store::Bundle saved_{"."};
};

// Version 1.6 is above the installed 1.5 and minversion is missing, so the alert is optional and
// shows two buttons. With no button1 or button2 elements, the labels are the defaults.
TEST_F(UpdateAlertTest, NewerVersionShowsTitleMessageTwoButtonsAndTheLook) {
    const std::string doc = describe("<version value=\"1.6\"/><url value=\"https://d.example/get?a=1&amp;b=2\"/>"
                                     "<title>  升级 </title><text>A&amp;B</text>");
    ASSERT_TRUE(isNewerVersionAvailable(doc));
    showUpdateAlert(doc);
    const auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), "升级");
    // The text A&amp;B becomes two line-ended pieces through UpdateInfo::message.
    EXPECT_EQ(shown->message(), "A\nB\n");
    EXPECT_EQ(shown->buttons(), (std::vector<std::string>{"体验新版", "下次再说"}));
    EXPECT_EQ(shown->buttonKinds(), (std::vector{ui::AlertButtonKind::Default, ui::AlertButtonKind::Cancel}));
    const auto& look = shown->appearance();
    EXPECT_EQ(look.shadowRadius, 20);
    EXPECT_EQ(look.background, (ui::Colour{1, 1, 1, 1}));
    EXPECT_EQ(look.titleColour, (ui::Colour{0, 0, 0, 1}));
    EXPECT_EQ(look.messageColour, (ui::Colour{96.0 / 255, 96.0 / 255, 96.0 / 255, 1}));
    EXPECT_EQ(look.titleFontSize, 18);
    EXPECT_EQ(look.messageFontSize, 12);
    EXPECT_EQ(look.buttonFontSize, 14);
    EXPECT_EQ(look.cornerRadius, 10);
    EXPECT_EQ(look.transitionStyle, 3);
    // The look of the kind as a whole stays for alerts made afterwards.
    EXPECT_EQ(ui::HandlerAlert("x", "y").appearance().shadowRadius, 20);

    // The first button opens the url exactly as read, entity included, and closes the alert.
    ASSERT_TRUE(ui::pressAlertButton(0));
    EXPECT_EQ(ui::Application::shared().openedUrls(),
              std::vector<std::string>{"https://d.example/get?a=1&amp;b=2"});
    EXPECT_FALSE(alert());
}

// The second button only logs 'next Clicked' and closes the alert; nothing is opened.
TEST_F(UpdateAlertTest, LaterButtonLogsAndClosesWithoutOpening) {
    showUpdateAlert(describe("<version value=\"2\"/><url value=\"http://d.example/\"/>"));
    ASSERT_TRUE(ui::pressAlertButton(1));
    EXPECT_EQ(platform::Log::shared().lines(), std::vector<std::string>{"next Clicked"});
    EXPECT_TRUE(ui::Application::shared().openedUrls().empty());
    EXPECT_EQ(alertCount(), 0u);
}

struct ForcedCase {
    const char* name;
    std::string minversion;  // the "minversion" element, or "" for none
    // 1 when the update is forced, 2 when the second button is offered.
    std::size_t buttons;
};

class UpdateAlertButtons : public UpdateAlertTest, public testing::WithParamInterface<ForcedCase> {};

// The alert is forced, with only its first button, when the installed 1.5 is not greater as text
// than minversion. Equal 1.5 and higher 1.6 force it and 1.4 does not. A missing element counts as
// 1.0, and an empty value is below any version.
TEST_P(UpdateAlertButtons, SecondButtonOnlyWhenOptional) {
    showUpdateAlert(describe("<version value=\"9\"/>" + GetParam().minversion));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->buttons().size(), GetParam().buttons);
}

INSTANTIATE_TEST_SUITE_P(Minversion, UpdateAlertButtons,
                         testing::Values(ForcedCase{"EqualToInstalledIsForced", "<minversion value=\"1.5\"/>", 1},
                                         ForcedCase{"AboveInstalledIsForced", "<minversion value=\"1.6\"/>", 1},
                                         ForcedCase{"BelowInstalledIsOptional", "<minversion value=\"1.4\"/>", 2},
                                         ForcedCase{"MissingMeansOneDotZero", "", 2},
                                         ForcedCase{"PresentWithoutValueIsEmpty", "<minversion/>", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NoAlertCase {
    const char* name;
    // nullopt stands for no data received at all.
    std::optional<std::string> data;
};

class NoUpdateAlert : public UpdateAlertTest, public testing::WithParamInterface<NoAlertCase> {};

TEST_P(NoUpdateAlert, ShowsNothing) {
    // 1.5 and 1.10 are not above 1.5 as text, an empty version is never greater, and unreadable
    // data reads as version 1.0, so no case here yields an alert.
    EXPECT_FALSE(isNewerVersionAvailable(GetParam().data));
    showUpdateAlert(GetParam().data);
    EXPECT_EQ(alertCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoUpdateAlert,
    testing::Values(NoAlertCase{"NoBytes", std::nullopt}, NoAlertCase{"EqualVersion", describe("<version value=\"1.5\"/>")},
                    NoAlertCase{"OlderAsText", describe("<version value=\"1.10\"/>")},
                    NoAlertCase{"VersionWithoutValue", describe("<version/>")},
                    NoAlertCase{"UnreadableGivesOneDotZero", std::string("garbage")},
                    NoAlertCase{"NestedTenThousandDeep",
                                [] {
                                    // Ten thousand opening tags that are never closed make the
                                    // data not well-formed, so it reads as defaults like any other
                                    // unreadable data.
                                    std::string deep;
                                    for (int i = 0; i < 10000; ++i) deep += "<a>";
                                    return deep;
                                }()}),
    [](const auto& info) { return std::string(info.param.name); });

// With 0.9 installed, unreadable data gives the default version 1.0, which is greater. The alert
// therefore shows the default title and an empty text, which renders as a single line feed.
TEST_F(UpdateAlertTest, UnreadableDescriptionShowsDefaultsWhenInstalledIsBelowOneDotZero) {
    install("0.9");
    showUpdateAlert(std::string("not xml"));
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "Pandori升级了");
    EXPECT_EQ(alert()->message(), "\n");
    // 0.9 is not above the default minversion 1.0: forced, one button.
    EXPECT_EQ(alert()->buttons(), std::vector<std::string>{"体验新版"});
    ASSERT_TRUE(ui::pressAlertButton(0));  // empty url: opens nothing, still closes
    EXPECT_TRUE(ui::Application::shared().openedUrls().empty());
    EXPECT_EQ(alertCount(), 0u);
}

class UpdateButtonAddress : public UpdateAlertTest, public testing::WithParamInterface<std::pair<const char*, bool>> {};

// The first button opens the url only for an http or https scheme, in any letter case, with a host
// that has no spaces. Every other address, including an empty one, is dropped, and the alert
// closes either way.
TEST_P(UpdateButtonAddress, OpensOnlyWebAddresses) {
    const std::string url = GetParam().first;
    showUpdateAlert(describe("<version value=\"2\"/><url value=\"" + url + "\"/>"));
    ASSERT_TRUE(ui::pressAlertButton(0));
    EXPECT_EQ(ui::Application::shared().openedUrls().size(), GetParam().second ? 1u : 0u) << url;
    EXPECT_EQ(alertCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Schemes, UpdateButtonAddress,
                         testing::Values(std::pair{"http://d.example/app", true}, std::pair{"HTTPS://d.example/", true},
                                         std::pair{"itms-services://?action=download", false},
                                         std::pair{"javascript:alert(1)", false}, std::pair{"file:///etc/passwd", false},
                                         std::pair{"http://", false}, std::pair{"http://a b/", false},
                                         std::pair{"", false}));

// showUpdateAlert adds nothing while an update alert is already among the overlays, even when
// another alert sits above it. Once a press closes that alert, a new one can appear.
TEST_F(UpdateAlertTest, AtMostOneUpdateAlertOnScreen) {
    const auto doc = describe("<version value=\"2\"/>");
    showUpdateAlert(doc);
    showUpdateAlert(doc);
    EXPECT_EQ(alertCount(), 1u);
    ui::SystemAlert::show("other", "", "OK");
    showUpdateAlert(doc);
    EXPECT_EQ(alertCount(), 2u);
    ASSERT_TRUE(ui::pressAlertButton(0));  // the plain alert on top
    ASSERT_TRUE(ui::pressAlertButton(1));  // the update alert
    showUpdateAlert(doc);
    EXPECT_EQ(alertCount(), 1u);
}

}  // namespace
