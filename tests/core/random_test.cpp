#include "core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "core/settings.h"

namespace vorn {
namespace {

class RandomTest : public testing::Test {
protected:
    void TearDown() override { RANDOM.value.store(true); }
};

TEST_F(RandomTest, OffGivesFirstIndexAndKeepsOrder) {
    RANDOM.value.store(false);
    std::vector<std::string> list{"a", "b", "c", "d", "e"};
    const auto original = list;
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(gf_randomIndex(10), 0u);
        gf_shuffle(list);
    }
    EXPECT_EQ(list, original);
}

TEST_F(RandomTest, OnDrawsWithinRangeAndShufflesAPermutation) {
    std::set<size_t> seen;
    for (int i = 0; i < 500; ++i) {
        const size_t index = gf_randomIndex(5);
        ASSERT_LT(index, 5u);
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(gf_randomIndex(1), 0u);
    EXPECT_EQ(gf_randomIndex(0), 0u);

    std::vector<std::string> list{"a", "b", "c", "d", "e", "f", "g", "h"};
    auto shuffled = list;
    bool moved = false;
    for (int i = 0; i < 20 && !moved; ++i) {
        gf_shuffle(shuffled);
        moved = shuffled != list;
    }
    EXPECT_TRUE(moved);
    std::sort(shuffled.begin(), shuffled.end());
    EXPECT_EQ(shuffled, list);
}

TEST_F(RandomTest, JitterMovesByThePercentEitherWay) {
    RANDOM.value.store(false);  // jitter does not depend on it
    std::set<double> seen;
    for (int i = 0; i < 200; ++i) seen.insert(gf_jitter(200.0, 10.0));
    EXPECT_EQ(seen, (std::set<double>{180.0, 220.0}));
    EXPECT_EQ(gf_jitter(200.0, 0.0), 200.0);
    EXPECT_EQ(gf_jitter(200.0, -5.0), 200.0);
}

TEST_F(RandomTest, EachThreadHasItsOwnEngine) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i) EXPECT_LT(gf_randomIndex(7), 7u);
        });
    for (auto& thread : threads) thread.join();
}

}  // namespace
}  // namespace vorn
