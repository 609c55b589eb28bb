/*
 * Checks that recordEvent keeps only the newest kKeptEvents entries in order, numbered from 1
 * after a reset, cuts long details below the log's line limit, and holds each subject only weakly.
 * With kKeptEvents + 6 events recorded the six oldest drop out, so the first kept is number 7 and
 * the last kKeptEvents + 6.
 */
#include "platform/core/EventRecord.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Log.h"

namespace platform {
namespace {

class EventRecordTest : public ::testing::Test {
protected:
    void SetUp() override { EventRecord::reset(); }
    void TearDown() override { EventRecord::reset(); }
};

TEST_F(EventRecordTest, KeepsTheNewestEventsInOrderCutAndWithoutKeepingTheirSubjects) {
    auto subject = std::make_shared<int>(1);
    const std::string huge(1 << 20, 'x');
    for (std::size_t i = 0; i < EventRecord::kKeptEvents + 5; ++i) recordEvent("script", huge, subject);
    recordEvent("dismissed", "imagepicker", subject);

    const auto events = EventRecord::shared().events();
    ASSERT_EQ(events.size(), EventRecord::kKeptEvents);
    EXPECT_EQ(events.front().sequence, 7u);  // the six oldest are gone; the numbering shows it
    EXPECT_EQ(events.back().sequence, EventRecord::kKeptEvents + 6);
    EXPECT_EQ(events.back().name, "dismissed");
    EXPECT_TRUE(events.front().detail.starts_with("xxx"));
    EXPECT_LT(events.front().detail.size(), Log::kMaxLineBytes + 64);

    subject.reset();
    EXPECT_TRUE(EventRecord::shared().events().back().subject.expired());
}

}  // namespace
}  // namespace platform
