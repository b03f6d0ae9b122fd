// The bounded string queue: what it keeps, what it drops, and how a reader waits.
#include "base/StringQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

// A limit of 1000 lets 1001 strings stand before anything is dropped. From then on Put still
// stores the new string and returns false to report that an old one was lost.
TEST(StringQueue, HoldsLimitPlusOneThenDropsTheOldest)
{
    StringQueue q(1000);
    for (int i = 0; i < 1001; ++i)
        ASSERT_TRUE(q.Put(std::to_string(i))) << i;
    EXPECT_EQ(q.Size(), 1001u);

    EXPECT_FALSE(q.Put("1001"));
    EXPECT_EQ(q.Size(), 1001u);
    // Steady overload: each further put drops exactly one, always the oldest.
    EXPECT_FALSE(q.Put("1002"));
    EXPECT_EQ(q.Size(), 1001u);

    // The two overfull puts pushed out "0" and "1", so reading starts at "2" and runs without a
    // gap to "1002", 1001 strings in all.
    std::string s;
    ASSERT_TRUE(q.Read(s));
    EXPECT_EQ(s, "2");
    for (int i = 3; i <= 1002; ++i) {
        ASSERT_TRUE(q.Read(s));
        ASSERT_EQ(s, std::to_string(i));
    }
    EXPECT_EQ(q.Size(), 0u);
}

// With limit 0 one string fits: "b" replaces "a", then "c" replaces "b", and each replacement
// returns false.
TEST(StringQueue, LimitZeroKeepsOnlyTheNewest)
{
    StringQueue q(0);
    EXPECT_TRUE(q.Put("a"));
    EXPECT_FALSE(q.Put("b"));
    EXPECT_FALSE(q.Put("c"));
    EXPECT_EQ(q.Size(), 1u);
    std::string s;
    q.Read(s);
    EXPECT_EQ(s, "c");
    EXPECT_TRUE(q.Put("d")); // empty again: nothing to drop
}

TEST(StringQueue, EmptyStringIsQueuedLikeAnyOther)
{
    StringQueue q(10);
    EXPECT_TRUE(q.Put(""));
    EXPECT_TRUE(q.Put("x"));
    EXPECT_EQ(q.Size(), 2u);
    // The old content proves that the empty result was written by Read.
    std::string s = "stale";
    q.Read(s);
    EXPECT_EQ(s, "");
    q.Read(s);
    EXPECT_EQ(s, "x");
}

TEST(StringQueue, ReadWaitsForTheNextPut)
{
    StringQueue q(10);
    std::atomic<bool> put{false};
    auto reader = std::async(std::launch::async, [&] {
        std::string s;
        q.Read(s);
        return std::make_pair(put.load(), s);
    });
    EXPECT_EQ(reader.wait_for(100ms), std::future_status::timeout);
    // The flag must be set before Put. The reader loads it after Read returns, so false would mean
    // that Read came back without waiting.
    put = true;
    q.Put("wake");
    ASSERT_EQ(reader.wait_for(10s), std::future_status::ready);
    const auto [seenPut, text] = reader.get();
    EXPECT_TRUE(seenPut);
    EXPECT_EQ(text, "wake");
}

TEST(StringQueue, ManyProducersOneConsumerLoseNothingBelowTheLimit)
{
    constexpr int kProducers = 4, kEach = 2000;
    // Room for all 8000 strings, so nothing may drop even if the consumer lags behind every
    // producer.
    StringQueue q(kProducers * kEach);
    std::atomic<int> dropped{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < kEach; ++i)
                if (!q.Put(std::to_string(p) + ":" + std::to_string(i)))
                    ++dropped;
        });
    std::set<std::string> seen;
    // Order holds only within one producer, since the threads interleave. Starting at -1 lets
    // number 0 pass; "2:17" splits into producer 2 and number 17.
    std::vector<int> lastOf(kProducers, -1);
    bool ordered = true;
    for (int n = 0; n < kProducers * kEach; ++n) {
        std::string s;
        q.Read(s);
        const auto colon = s.find(':');
        const int p = std::stoi(s.substr(0, colon)), i = std::stoi(s.substr(colon + 1));
        ordered = ordered && i > lastOf[p];
        lastOf[p] = i;
        seen.insert(s);
    }
    for (auto& t : producers)
        t.join();
    EXPECT_EQ(dropped.load(), 0);
    EXPECT_TRUE(ordered);
    // The set folds repeats, so 8000 distinct entries from 8000 reads mean that each string
    // arrived once.
    EXPECT_EQ(seen.size(), size_t(kProducers * kEach));
    EXPECT_EQ(q.Size(), 0u);
}
