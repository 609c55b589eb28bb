/*
 * Checks that DeviceInfo::current() starts from fixed reference-phone values, that reset() brings
 * them back after edits, and that systemVersionNumber() reads only the leading decimal number of
 * systemVersion, whatever the C locale.
 */
#include "platform/device/DeviceInfo.h"

#include <clocale>
#include <gtest/gtest.h>

using platform::device::DeviceInfo;

namespace {

class DeviceInfoTest : public ::testing::Test {
protected:
    // Tests write to the one shared instance, so each resets it afterwards and later tests still
    // see the defaults.
    void TearDown() override { DeviceInfo::reset(); }
};

TEST_F(DeviceInfoTest, DefaultsDescribeTheReferencePhone) {
    const DeviceInfo& info = DeviceInfo::current();
    EXPECT_EQ(info.systemVersion, "8.1.2");
    EXPECT_EQ(info.idiom, DeviceInfo::Idiom::Phone);
    EXPECT_EQ(info.applicationFrame, (platform::Rect{0, 20, 320, 548}));
    EXPECT_EQ(info.applicationFrame.h, info.screenHeight - info.statusBarHeight);
}

TEST_F(DeviceInfoTest, ResetRestoresDefaults) {
    DeviceInfo::current().modelName = "iPhone Simulator";
    DeviceInfo::current().hasCamera = true;
    DeviceInfo::reset();
    EXPECT_EQ(DeviceInfo::current().modelName, "iPhone");
    EXPECT_FALSE(DeviceInfo::current().hasCamera);
}

TEST_F(DeviceInfoTest, SystemVersionNumberReadsTheLeadingNumber) {
    const struct {
        const char* version;
        double expected;
    } cases[] = {
        {"8.1.2", 8.1}, {"5.1.1", 5.1}, {"7.0", 7.0},   {"6", 6.0},        {"  4.3beta", 4.3},
        {"-2.5", -2.5}, {"+3.2", 3.2},  {".5", 0.5},    {"garbage", 0.0},  {"", 0.0},
        {".", 0.0},     {"-", 0.0},     {"1e5", 1.0},   {"0x10", 0.0},     {"inf", 0.0},
        {"10.", 10.0},
    };
    // Only a plain decimal prefix counts: "1e5" gives 1, and "0x10" and "inf" give 0, so
    // exponents, hex and words are not read.
    for (const auto& c : cases) {
        DeviceInfo::current().systemVersion = c.version;
        EXPECT_DOUBLE_EQ(DeviceInfo::current().systemVersionNumber(), c.expected) << c.version;
    }
}

TEST_F(DeviceInfoTest, SystemVersionNumberIgnoresTheLocale) {
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (german == nullptr) GTEST_SKIP() << "de_DE locale not installed";
    DeviceInfo::current().systemVersion = "8.1.2";
    const double value = DeviceInfo::current().systemVersionNumber();
    // The locale is put back before the check, so a failed expectation cannot leave the
    // comma-decimal locale set for other tests.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_DOUBLE_EQ(value, 8.1);
}

}  // namespace
