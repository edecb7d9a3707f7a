/*
 * These tests compare a set of live and dead flags with a plain list, checking the count of live
 * entries before an index and the search for the k-th live entry. Note the opposite senses: build
 * takes flags that mark dead entries, while append takes true for a live one.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/data/LiveSet.h"

namespace {

// Rank and select against a plain vector of flags, over appends and kills in random order,
// across word boundaries and sizes that are and are not multiples of 64.
TEST(LiveSet, AgreesWithAPlainListOfFlags) {
    // The fixed seed makes each run repeat the same steps, so a failure can be reproduced.
    std::mt19937 random(7);
    for (const std::size_t size : {1u, 63u, 64u, 65u, 1000u, 4097u}) {
        std::vector<std::uint8_t> dead(size);
        for (auto &d : dead)
            d = random() % 3 == 0;
        LiveSet set;
        set.build(size, dead.data());
        std::vector<bool> live;
        for (const auto d : dead)
            live.push_back(!d);
        for (int step = 0; step < 300; ++step) {
            if (random() % 4 == 0) {
                const bool l = random() % 2;
                set.append(l);
                live.push_back(l);
            } else {
                const std::size_t i = random() % live.size();
                // The index may already be dead; killing it again must not lower the counts twice.
                set.kill(i);
                live[i] = false;
            }
        }
        std::uint32_t before = 0;
        for (std::size_t i = 0; i < live.size(); ++i) {
            ASSERT_EQ(set.countBefore(i), before) << size << " at " << i;
            ASSERT_EQ(set.live(i), live[i]);
            if (live[i]) {
                // findKth counts from zero and is the inverse of countBefore: with three live
                // entries before i, the live entry i is number 3.
                ASSERT_EQ(set.findKth(before), i) << size << " k " << before;
                ++before;
            }
        }
        EXPECT_EQ(set.countBefore(live.size()), before);
    }
}

TEST(LiveSet, GrowsFromEmptyByAppends) {
    LiveSet set;
    EXPECT_TRUE(set.empty());
    for (int i = 0; i < 200; ++i)
        set.append(i % 3 != 0);
    // Of 0 to 199, 67 are multiples of 3 and dead, leaving 133. The last live one, number 132, is
    // 199.
    EXPECT_EQ(set.countBefore(200), 133u);
    EXPECT_EQ(set.findKth(0), 1u);
    EXPECT_EQ(set.findKth(132), 199u);
}

}  // namespace
