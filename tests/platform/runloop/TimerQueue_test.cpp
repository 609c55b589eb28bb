#include "platform/runloop/TimerQueue.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Random adds (many on the same due times), cancels of waiting, taken and unknown ids,
// and takes at a moving "now", checked step by step against a plain ordered map of
// (due, order of adding).
TEST(TimerQueue, TakesInDueThenAddedOrderThroughRandomAddsAndCancels) {
    std::mt19937 random(7);
    TimerQueue queue;
    std::map<std::pair<double, int>, int> model;  // (due, added) -> name
    std::vector<std::pair<TimerId, std::pair<double, int>>> issued;
    int added = 0;
    int fired = -1;
    double now = 0;
    for (int step = 0; step < 20000; ++step) {
        const int action = static_cast<int>(random() % 10);
        if (action < 5) {
            const double due = now + static_cast<double>(random() % 50) / 10;
            const int name = added++;
            issued.emplace_back(queue.add(due, [&fired, name] { fired = name; }), std::pair{due, name});
            model.emplace(std::pair{due, name}, name);
        } else if (action < 8 && !issued.empty()) {
            // Any id ever issued: waiting ones go, taken or cancelled ones change nothing.
            const auto& [id, key] = issued[random() % issued.size()];
            queue.cancel(id);
            model.erase(key);
        } else {
            now += static_cast<double>(random() % 20) / 10;
            while (auto task = queue.takeDue(now)) {
                ASSERT_FALSE(model.empty());
                (*task)();
                EXPECT_EQ(fired, model.begin()->second);
                EXPECT_LE(model.begin()->first.first, now);
                model.erase(model.begin());
            }
            ASSERT_TRUE(model.empty() || model.begin()->first.first > now);
        }
        ASSERT_EQ(queue.size(), model.size());
        ASSERT_EQ(queue.nextDue(), model.empty() ? std::nullopt : std::optional(model.begin()->first.first));
    }
    queue.cancel(0);
    queue.cancel(~TimerId{0});
    EXPECT_EQ(queue.size(), model.size());
}

}  // namespace
}  // namespace platform
