#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/TextPool.h"

namespace {

std::string text(int i, std::size_t length = 40) {
    std::string s = "账套异常说明第" + std::to_string(i) + "条：";
    s.resize(length, 'x');
    return s;
}

// Whatever a text's length, a pooled value is the text, equal and hashed as a value made on its
// own, and outlives the pool and its block neighbours.
TEST(TextPool, ValuesAreTheTextsAndOutliveThePool) {
    const std::vector<std::size_t> lengths = {0, 1, 14, 15, 16, 63, 64, 2047, 2048, 2049, 9000};
    std::vector<Variant> kept;
    {
        TextPool pool;
        // Enough texts to fill several blocks, each length among them.
        for (int i = 0; i < 6000; ++i) {
            const std::string t = text(i, lengths[static_cast<std::size_t>(i) % lengths.size()]);
            Variant v = pool.make(t);
            ASSERT_EQ(v.type(), VarType::Text);
            ASSERT_EQ(v.textView(), t);
            ASSERT_EQ(v, Variant(t));
            ASSERT_EQ(v.hash(), Variant(t).hash());
            if (i % 997 == 0)
                kept.push_back(v);
        }
    }
    for (std::size_t k = 0; k < kept.size(); ++k) {
        const int i = static_cast<int>(k) * 997;
        EXPECT_EQ(kept[k].toString(),
                  text(i, lengths[static_cast<std::size_t>(i) % lengths.size()]));
    }
}

TEST(TextPool, CopiesMovesAndTakesKeepTheText) {
    auto pool = std::make_unique<TextPool>();
    Variant a = pool->make(text(1));
    Variant b = a;
    Variant c = std::move(b);
    pool.reset();
    EXPECT_EQ(c.textView(), text(1));
    EXPECT_EQ(a.takeString(), text(1));
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(c.textView(), text(1));
    c = Variant(5);
    EXPECT_EQ(c, Variant(5));
}

// A repeated text shares one payload: equal values, whatever the order they come in.
TEST(TextPool, RepeatsAreSharedWithoutChangingValues) {
    TextPool pool;
    std::vector<Variant> values;
    for (int i = 0; i < 20000; ++i)
        values.push_back(pool.make(text(i % 15)));
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(values[static_cast<std::size_t>(i)].textView(), text(i % 15));
    // Shared: the same bytes, not only equal ones.
    EXPECT_EQ(values[0].textView().data(), values[15].textView().data());
    EXPECT_EQ(values[3].textView().data(), values[3 + 15 * 1000].textView().data());
}

// Values of one pool copied and released on other threads at once: the block's count holds.
TEST(TextPool, ValuesCrossThreads) {
    std::vector<Variant> values;
    {
        TextPool pool;
        for (int i = 0; i < 4000; ++i)
            values.push_back(pool.make(text(i)));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&values] {
            for (int round = 0; round < 50; ++round) {
                std::vector<Variant> copies(values.begin(), values.end());
                ASSERT_EQ(copies.back().textView(), text(3999));
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    values.resize(1);
    EXPECT_EQ(values.front().textView(), text(0));
}

}  // namespace
