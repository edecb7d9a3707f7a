/*
 * Checks TVariantList, a list of Variants addressed from 0 whose IndexOf gives the position of the
 * first equal value, or -1. Fixed cases settle what counts as equal and how bad positions are
 * handled. Two longer tests apply the same adds and deletes to the list and to a plain vector,
 * then compare look-ups with a search from the front. Deletes are the delicate part, since they
 * shift later positions and can make a later copy the first one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "hostapi/qvLib.h"
#include "platform/data/Exceptions.h"

namespace {

TEST(VariantList, AddGetCountClear) {
    TVariantList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Add(Variant("a")), 0);
    EXPECT_EQ(list.Add(Variant(2)), 1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(1), Variant(2));
    // Valid positions run from 0 to Count() - 1, so with two entries 2 is already outside and
    // throws, as does a negative one.
    EXPECT_THROW(list.Get(2), EVariantError);
    EXPECT_THROW(list.Get(-1), EVariantError);
    EXPECT_THROW(list.Delete(2), EVariantError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IndexOf(Variant("a")), -1);
}

TEST(VariantList, IndexOfFindsTheFirstEqualValueAndArraysElementByElement) {
    TVariantList list;
    list.Add(Variant::array({Variant(101), Variant(-90001), Variant("科目余额为负")}));
    list.Add(Variant(5));
    list.Add(Variant::array({Variant(101), Variant(-90002), Variant("科目余额为负")}));
    list.Add(Variant(5.0));
    list.Add(Variant::null());
    EXPECT_EQ(
        list.IndexOf(Variant::array({Variant(101), Variant(-90002), Variant("科目余额为负")})), 2);
    EXPECT_EQ(
        list.IndexOf(Variant::array({Variant(101.0), Variant(-90001), Variant("科目余额为负")})),
        0);
    EXPECT_EQ(list.IndexOf(Variant::array({Variant(101), Variant(-90001)})), -1);
    EXPECT_EQ(list.IndexOf(Variant(5.0)), 1);  // integers and floats are equal by value
    EXPECT_EQ(list.IndexOf(Variant::null()), 4);
    // An empty Variant is not equal to null, although the list holds a null at position 4.
    EXPECT_EQ(list.IndexOf(Variant()), -1);
    EXPECT_EQ(list.IndexOf(Variant("5")), -1);
    // Removes the integer 5, so the equal 5.0 becomes the first match and moves from position 3 to
    // 2.
    list.Delete(1);
    EXPECT_EQ(list.IndexOf(Variant(5)), 2);
}

TEST(VariantList, NaNIsNeverFound) {
    TVariantList list;
    list.Add(Variant(std::nan("")));
    list.Add(Variant(1));
    EXPECT_EQ(list.IndexOf(Variant(std::nan(""))), -1);
    // A NaN cannot be looked up by value, so its removal has to work by position alone and still
    // shift the 1 down to 0.
    list.Delete(0);
    EXPECT_EQ(list.IndexOf(Variant(1)), 0);
}

// Deletes at random positions among many repeated values and compares every answer with a
// plain list searched from the front.
TEST(VariantList, DeleteKeepsTheIndexRight) {
    // The fixed seed repeats the same run each time, so a failing round can be reproduced.
    std::mt19937 rng(7);
    TVariantList list;
    std::vector<Variant> model;
    // Gives 60 distinct values of three kinds for n from 0 to 59: 6 is the integer 2, 7 is the
    // text k2 and 8 is the array of 2 and x.
    auto valueOf = [](int n) -> Variant {
        switch (n % 3) {
            case 0:
                return Variant(n / 3);
            case 1:
                return Variant(std::string("k").append(std::to_string(n / 3)));
            default:
                return Variant::array({Variant(n / 3), Variant("x")});
        }
    };
    for (int round = 0; round < 2000; ++round) {
        // Adds about twice as often as it deletes, so the list grows to several hundred entries
        // with many repeats.
        if (model.empty() || rng() % 3 != 0) {
            const Variant v = valueOf(static_cast<int>(rng() % 60));
            ASSERT_EQ(list.Add(v), static_cast<int>(model.size()));
            model.push_back(v);
        } else {
            const int at = static_cast<int>(rng() % model.size());
            list.Delete(at);
            model.erase(model.begin() + at);
        }
        ASSERT_EQ(list.Count(), static_cast<int>(model.size()));
        // A step of 7 is no multiple of 3, so the probes pass through all three kinds of value.
        for (int probe = 0; probe < 60; probe += 7) {
            const Variant v = valueOf(probe);
            int expected = -1;
            for (std::size_t i = 0; i < model.size(); ++i) {
                if (model[i] == v) {
                    expected = static_cast<int>(i);
                    break;
                }
            }
            ASSERT_EQ(list.IndexOf(v), expected) << "round " << round << " " << v.describe();
        }
    }
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(list.Get(static_cast<int>(i)), model[i]);
}

// A long run of Adds goes into the index at once, at the first look-up: the first of equal
// values must stay the one found, also after deletes and more Adds.
TEST(VariantList, BulkAddsKeepTheFirstOfEqualValues) {
    TVariantList list;
    std::vector<Variant> model;
    // Values repeat after 3000 steps, as 3000 is even and keeps odd and even apart: 1 and 3001
    // both give the integer 1. The 20000 adds thus hold each value six or seven times.
    auto valueOf = [](int n) {
        return n % 2 ? Variant(n % 3000) : Variant::array({Variant(n % 3000), Variant("k")});
    };
    for (int n = 0; n < 20000; ++n) {
        list.Add(valueOf(n));
        model.push_back(valueOf(n));
    }
    auto check = [&] {
        for (int probe = 0; probe < 6000; probe += 37) {
            const Variant v = valueOf(probe);
            const auto it = std::find(model.begin(), model.end(), v);
            ASSERT_EQ(list.IndexOf(v), it == model.end() ? -1 : int(it - model.begin()))
                << v.describe();
        }
    };
    check();
    // Each position counts after the deletes before it. Deleting 0 and then 1 removes the original
    // entries 0 and 2; deleting 3000 later removes the original 3002, the second copy of that same
    // entry 2, so its third copy must then be found.
    for (int at : {0, 1, 5000, 19990, 3000}) {
        list.Delete(at);
        model.erase(model.begin() + at);
    }
    check();
    // These copies arrive after look-ups have been made and stand behind the older ones, so they
    // must not replace them as the first match.
    for (int n = 0; n < 9000; ++n) {
        list.Add(valueOf(n * 7));
        model.push_back(valueOf(n * 7));
    }
    check();
    list.Add(Variant(std::nan("")));
    EXPECT_EQ(list.IndexOf(Variant(std::nan(""))), -1);
    list.Delete(list.Count() - 1);
    check();
}

}  // namespace
