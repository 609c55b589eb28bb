#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
namespace {

// Owners are told apart by address only.
const void* owner(int i) { return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0x1000 + i)); }

class NotificationCenterTest : public ::testing::Test {
protected:
    // Registers owner i for `name`, recording "i" on each call.
    void observe(int i, const std::string& name) {
        center_.addObserver(owner(i), name, [this, i](const std::string&, const void*) { calls_.push_back(i); });
    }

    NotificationCenter center_;
    std::vector<int> calls_;
};

TEST_F(NotificationCenterTest, DeliversInTheOrderAddedAfterAnyRemovals) {
    // Many owners on two names, then most removed: what remains of
    // each name is called in the order it was added, and only that.
    for (int i = 0; i < 40; ++i) observe(i, i % 2 == 0 ? "even" : "odd");
    observe(5, "even");  // a second registration of owner 5, under the other name
    std::vector<int> kept;
    for (int i = 0; i < 40; ++i) {
        if (i % 7 == 3 || i % 5 == 0) kept.push_back(i);
        else center_.removeObserver(owner(i));
    }
    // Removing an owner twice, or one that never registered, changes nothing.
    center_.removeObserver(owner(1));
    center_.removeObserver(owner(999));

    center_.post("even");
    std::vector<int> even;
    for (const int i : kept)
        if (i % 2 == 0) even.push_back(i);
    even.push_back(5);  // kept, and added last
    EXPECT_EQ(calls_, even);
    EXPECT_EQ(center_.observerCount("even"), even.size());
    calls_.clear();
    center_.post("odd");
    std::vector<int> odd;
    for (const int i : kept)
        if (i % 2 == 1) odd.push_back(i);
    EXPECT_EQ(calls_, odd);
    calls_.clear();
    center_.post("none");
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(center_.observerCount("none"), 0u);
}

TEST_F(NotificationCenterTest, ChangesMadeByAHandlerDuringAPost) {
    // Owner 0 removes owner 2 (later in this post) and itself, and adds owner 9.
    center_.addObserver(owner(0), "n", [this](const std::string&, const void*) {
        calls_.push_back(0);
        center_.removeObserver(owner(2));
        center_.removeObserver(owner(0));
        observe(9, "n");
    });
    observe(1, "n");
    observe(2, "n");
    observe(3, "n");

    center_.post("n");
    EXPECT_EQ(calls_, (std::vector<int>{0, 1, 3}));  // 2 was removed first; 9 came after the post began
    calls_.clear();
    center_.post("n");
    EXPECT_EQ(calls_, (std::vector<int>{1, 3, 9}));
}

TEST_F(NotificationCenterTest, HandlersGetTheNameAndSender) {
    std::string seenName;
    const void* seenSender = nullptr;
    center_.addObserver(owner(0), "name", [&](const std::string& name, const void* sender) {
        seenName = name;
        seenSender = sender;
    });
    center_.post("name", owner(7));
    EXPECT_EQ(seenName, "name");
    EXPECT_EQ(seenSender, owner(7));
}

}  // namespace
}  // namespace platform
