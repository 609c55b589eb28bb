/*
 * Tests the in-memory cache and its key filter. A long seeded run of random stores and lookups
 * checks the cache against a model of held keys, covering least-recently-used eviction order, byte
 * usage and capacity. Other tests check that an answer already handed out stays intact after
 * replacement and clearing. The filter tests check that it grows with its keys, keeps every held
 * one, rarely reports missing ones and forgets everything on clear.
 */
#include "platform/net/MemoryCache.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace platform::net {
namespace {

// The entry's cost is the body length in bytes.
CacheEntry entryOf(const std::string& body) {
    auto cached = std::make_shared<CachedUrlResponse>();
    cached->data = body;
    return CacheEntry{std::move(cached), std::nullopt, body.size()};
}

// Random stores (new and replacing, of several sizes) and lookups. Each key's last use
// is marked with the number of stores made before it; whenever a store evicts, no key
// dropped may have a later mark than a key kept, and the bytes stay within the capacity.
TEST(MemoryCache, EvictsNothingUsedAfterAStoreThatFollowedTheLastUseOfAKeptEntry) {
    // A fixed seed, so a failing step repeats on every run.
    std::mt19937 random(11);
    MemoryCache cache(1000);
    std::map<std::string, std::pair<std::size_t, std::uint64_t>> held;  // key -> cost, mark
    std::uint64_t stores = 0;
    int evictions = 0;
    for (int step = 0; step < 20000; ++step) {
        const auto key = "k" + std::to_string(random() % 40);
        if (random() % 3 == 0) {
            const std::size_t cost = 50 + random() % 200;
            cache.put(key, entryOf(std::string(cost, 'x')));
            // The mark is the number of stores made before this one.
            held[key] = {cost, stores++};
            std::vector<std::uint64_t> dropped, kept;
            // Brings the model in line: keys the cache no longer holds were evicted by this store.
            for (auto it = held.begin(); it != held.end();) {
                if (cache.contains(it->first)) {
                    kept.push_back(it->second.second);
                    ++it;
                } else {
                    dropped.push_back(it->second.second);
                    it = held.erase(it);
                }
            }
            ASSERT_TRUE(cache.contains(key));
            if (!dropped.empty()) ++evictions;
            // Marks can tie, because a lookup takes the current store count, hence less-or-equal.
            for (const auto gone : dropped)
                for (const auto stays : kept) ASSERT_LE(gone, stays) << "step " << step;
        } else if (const auto found = cache.find(key)) {
            ASSERT_TRUE(held.contains(key));
            EXPECT_EQ(found->value->data.size(), held[key].first);
            held[key].second = stores;
        } else {
            ASSERT_FALSE(held.contains(key));
        }
        std::size_t bytes = 0;
        for (const auto& [_, value] : held) bytes += value.first;
        ASSERT_EQ(cache.usage(), bytes);
        ASSERT_LE(cache.usage(), cache.capacity());
    }
    // 40 keys at an average cost near 150 need about 6000 bytes, far over 1000, so evicting stores
    // are common.
    EXPECT_GT(evictions, 1000);
}

TEST(MemoryCache, AnAnswerHandedOutOutlivesItsEntry) {
    MemoryCache cache(100);
    cache.put("a", entryOf("first"));
    const auto found = cache.find("a");
    ASSERT_TRUE(found);
    cache.put("a", entryOf("second"));
    cache.clear();
    EXPECT_EQ(found->value->data, "first");
    EXPECT_FALSE(cache.find("a"));
    EXPECT_EQ(cache.usage(), 0u);
}

TEST(KeyFilter, GrowsWithTheKeysHeldSoFewMissesFindATakenSlot) {
    KeyFilter filter;
    std::vector<std::size_t> held;
    // Lets the filter visit every hash still held.
    const auto everyHeld = [&held](const auto& visit) {
        for (const auto hash : held) visit(hash);
    };
    for (int i = 0; i < 100000; ++i) {
        held.push_back(KeyFilter::hash("http://h.t/held/" + std::to_string(i)));
        filter.add(held.back(), held.size(), everyHeld);
    }
    EXPECT_GE(filter.slots(), held.size() * KeyFilter::kSlotsPerKey);
    for (int i = 0; i < 50000; ++i) filter.remove(held[static_cast<std::size_t>(i)]);
    // Removing half the keys must never hide one that is still held.
    for (std::size_t i = 50000; i < held.size(); ++i) ASSERT_TRUE(filter.mayContain(held[i])) << i;
    int taken = 0;
    for (int i = 0; i < 10000; ++i) taken += filter.mayContain(KeyFilter::hash("http://h.t/missing/" + std::to_string(i)));
    EXPECT_LT(taken, 10000 / 10);  // about 1 in 64 with half the keys gone
    filter.clear();
    for (const auto hash : held) ASSERT_FALSE(filter.mayContain(hash));
}

}  // namespace
}  // namespace platform::net
