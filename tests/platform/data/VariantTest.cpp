/*
 * Pins down the value type that cells are made of: how it stores and shares text, when two values
 * are equal, how it converts between types and what its errors say. The last test covers the date
 * encoding that the date conversions rest on. Most tests walk a table of values and print the
 * failing one. Storage is checked through data pointers, since equal contents alone cannot tell a
 * shared buffer from a copy.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"
#include "platform/data/Variant.h"

namespace {

// The result of encodeOleDate is dereferenced unchecked, so the parts passed in must form a valid
// date.
double date(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return *encodeOleDate({y, m, d, hh, mm, ss, 0});
}

TEST(Variant, IsSixteenBytesAndCopiesShareText) {
    // A hundred characters cannot fit in 16 bytes, so the long text has to live outside the value,
    // where copies can share it.
    static_assert(sizeof(Variant) == 16);
    const std::string longText(100, 'x');
    Variant a(longText);
    Variant b = a;
    EXPECT_EQ(a.textView().data(), b.textView().data());  // one payload
    Variant c = std::move(a);
    // A moved-from Variant reads as empty, while b keeps its own hold on the text.
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(c.textView(), longText);
    EXPECT_EQ(b.textView(), longText);
    EXPECT_EQ(Variant("短文本").textView(), "短文本");
    EXPECT_EQ(Variant(std::string_view("abcdefghijklmn")).textView(), "abcdefghijklmn");  // 14
    EXPECT_EQ(Variant(std::string_view("abcdefghijklmno")).textView(), "abcdefghijklmno");
}

// A reply of hundreds of megabytes passes through a Variant without being copied; shorter texts
// are copied into the compact forms cells use.
TEST(Variant, TakesOverALongStringAndHandsItBack) {
    std::string reply(100'000, 'r');
    // Taken before the move, so the buffer can be recognised wherever it turns up later.
    const char *bytes = reply.data();
    Variant held(std::move(reply));
    EXPECT_EQ(held.textView().data(), bytes);
    // Equality and hash must depend on the contents, not on whether the text was taken over or
    // copied in.
    EXPECT_EQ(held, Variant(std::string_view(std::string(100'000, 'r'))));
    EXPECT_EQ(held.hash(), Variant(std::string(100'000, 'r')).hash());

    Variant shared = held;  // a second holder: taking copies, the other keeps its text
    const std::string copy = shared.takeString();
    // held still refers to the original buffer, so moving it out here would pull the text from
    // under the other holder.
    EXPECT_NE(copy.data(), bytes);
    EXPECT_EQ(copy.size(), 100'000u);
    EXPECT_TRUE(shared.isEmpty());
    EXPECT_EQ(held.textView().data(), bytes);

    const std::string back = held.takeString();  // the only holder: moved out
    EXPECT_EQ(back.data(), bytes);
    EXPECT_TRUE(held.isEmpty());

    // For these lengths the contents are checked but not the buffer, as short texts are copied
    // anyway.
    for (const std::string &text : {std::string("短"), std::string(4000, 's')}) {
        Variant small{std::string(text)};
        EXPECT_EQ(small.textView(), text);
        EXPECT_EQ(small.takeString(), text);
        EXPECT_TRUE(small.isEmpty());
    }
    Variant number(42);
    // A number is turned into its text form, and the source is emptied just as a text would be.
    EXPECT_EQ(number.takeString(), "42");
    EXPECT_TRUE(number.isEmpty());
}

TEST(Variant, CopiesMoveBetweenThreads) {
    const Variant shared(std::string(64, 'q'));
    std::vector<std::thread> threads;
    // Each thread captures its own copy of the value, all sharing one payload. The copies and
    // arrays made and dropped 20000 times per thread then change its holder count concurrently,
    // and a lost update could free the text too early.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([shared] {
            for (int i = 0; i < 20000; ++i) {
                Variant copy = shared;
                Variant arr = Variant::array({copy, copy});
                ASSERT_EQ(arr[1].textView().size(), 64u);
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(shared.textView(), std::string(64, 'q'));
}

TEST(Variant, EqualityAcrossNumberTypes) {
    struct Case {
        Variant a, b;
        bool equal;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 9007199254740993 is 2^53 + 1 and has no exact double; converting it would round to
    // 9007199254740992 and make the pair look equal. Numbers compare across types, but a number
    // never equals a text or a Boolean in these cases, and Null differs from an empty value.
    const Case cases[] = {
        {Variant(3), Variant(3.0), true},
        {Variant(3), Variant(3.5), false},
        {Variant(-0.0), Variant(0.0), true},
        {Variant(-0.0), Variant(0), true},
        {Variant(nan), Variant(nan), false},
        {Variant(std::int64_t{9007199254740993}), Variant(9007199254740992.0), false},
        {Variant(3), Variant("3"), false},
        {Variant("abc"), Variant("ABC"), false},
        {Variant("abc"), Variant("abc"), true},
        {Variant(true), Variant(-1), false},
        {Variant(true), Variant(true), true},
        {Variant::null(), Variant::null(), true},
        {Variant::null(), Variant(), false},
        {Variant(), Variant(), true},
        {Variant::fromDate(45000.0), Variant(45000), true},
        {Variant::array({1, "a"}), Variant::array({1.0, "a"}), true},
        {Variant::array({1, "a"}), Variant::array({1, "b"}), false},
        {Variant::array({1}), Variant::array({1, 1}), false},
        {Variant::array({}), Variant::null(), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.describe() << " vs " << c.b.describe();
        // Each pair is tried both ways round, since the two sides often hold different types.
        EXPECT_EQ(c.b == c.a, c.equal) << c.b.describe() << " vs " << c.a.describe();
        // Equal values must hash alike or hashed lookups would miss them: 3 and 3.0, or -0.0 and
        // 0, need one hash. Unequal values may collide, so nothing is asked of them.
        if (c.equal) {
            EXPECT_EQ(c.a.hash(), c.b.hash()) << c.a.describe();
        }
    }
}

TEST(Variant, ConversionsFollowTheVclRules) {
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. The text "2.5"
    // also ends at 2.
    EXPECT_EQ(Variant(2.5).toInt(), 2);  // half to even
    EXPECT_EQ(Variant(3.5).toInt(), 4);
    EXPECT_EQ(Variant(-2.5).toInt(), -2);
    // True converts to -1, although the equality test holds that true and -1 are different values.
    EXPECT_EQ(Variant(true).toInt(), -1);
    EXPECT_EQ(Variant(" 42 ").toInt(), 42);
    EXPECT_EQ(Variant("-7").toInt(), -7);
    EXPECT_EQ(Variant("2.5").toInt(), 2);
    // An empty value converts to 0, unlike Null, which raises as the failure table below shows.
    EXPECT_EQ(Variant().toInt(), 0);
    EXPECT_DOUBLE_EQ(Variant("1.25").toFloat(), 1.25);
    EXPECT_DOUBLE_EQ(Variant(false).toFloat(), 0.0);
    EXPECT_TRUE(Variant("TRUE").toBool());
    EXPECT_FALSE(Variant("0").toBool());
    EXPECT_DOUBLE_EQ(Variant("2026-12-22").toDate(), date(2026, 12, 22));
    EXPECT_DOUBLE_EQ(Variant("2026-12-22 08:30:00").toDate(), date(2026, 12, 22, 8, 30));
}

TEST(Variant, TextForms) {
    struct Case {
        Variant value;
        const char *text;
    };
    // Floats are shown with up to 15 significant digits, so 0.1 + 0.2, stored as
    // 0.30000000000000004, reads "0.3" and a third gets fifteen threes. A date at midnight drops
    // its time part.
    const Case cases[] = {
        {Variant(12), "12"},
        {Variant(-3), "-3"},
        {Variant(12.5), "12.5"},
        {Variant(0.1 + 0.2), "0.3"},
        {Variant(1.0 / 3.0), "0.333333333333333"},
        {Variant(1e20), "1E20"},
        {Variant(1e-5), "1E-5"},
        {Variant(100.0), "100"},
        {Variant::fromDate(date(2026, 12, 22)), "2026-12-22"},
        {Variant::fromDate(date(2026, 12, 22, 8, 5, 9)), "2026-12-22 08:05:09"},
        {Variant::fromDate(date(1899, 12, 29, 6)), "1899-12-29 06:00:00"},
        {Variant(true), "True"},
        {Variant(false), "False"},
        {Variant::null(), ""},
        {Variant(), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.value.toString(), c.text) << c.value.describe();
    // Before day zero the time still counts by its size: 1899-12-29 is day -1 and 06:00 is a
    // quarter day, giving -1.25 rather than -0.75.
    EXPECT_DOUBLE_EQ(date(1899, 12, 29, 6), -1.25);
}

TEST(Variant, FailedConversionsNameTheValueAndTheTarget) {
    struct Case {
        Variant value;
        int target;  // 0 int, 1 float, 2 date, 3 bool, 4 text
        const char *valueText;
        const char *targetText;
    };
    // The message must quote the value as it was given and name the target type. "nan" is refused
    // as a float although C's strtod accepts it, and 1e300 is a valid float that lies beyond the
    // integer range.
    const Case cases[] = {
        {Variant("abc"), 0, "'abc'", "整数"},
        {Variant("12x"), 1, "'12x'", "浮点数"},
        {Variant::null(), 0, "Null", "整数"},
        {Variant("nan"), 1, "'nan'", "浮点数"},
        {Variant("2026-13-01"), 2, "'2026-13-01'", "日期"},
        {Variant(true), 2, "True", "日期"},
        {Variant("maybe"), 3, "'maybe'", "布尔值"},
        {Variant::array({1}), 4, "数组", "文本"},
        {Variant(1e300), 0, "1E300", "整数"},
    };
    for (const Case &c : cases) {
        try {
            switch (c.target) {
                case 0:
                    c.value.toInt();
                    break;
                case 1:
                    c.value.toFloat();
                    break;
                case 2:
                    c.value.toDate();
                    break;
                case 3:
                    c.value.toBool();
                    break;
                default:
                    c.value.toString();
                    break;
            }
            // Reached when a conversion returned without raising; the failure is recorded and the
            // loop goes on to the other cases.
            ADD_FAILURE() << "no error for " << c.valueText;
        } catch (const EVariantError &e) {
            EXPECT_NE(std::string(e.what()).find(c.valueText), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.targetText), std::string::npos) << e.what();
        }
    }
}

TEST(Variant, ArrayAccess) {
    const Variant a = Variant::array({1, "two", Variant::null()});
    EXPECT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1].textView(), "two");
    // Index 3 is one past the last element and must raise, not read beyond the array.
    EXPECT_THROW(a[3], EVariantError);
    EXPECT_THROW(Variant(1).elements(), EVariantError);
    // Asking a non-array for its size gives 0, whereas asking for its elements raises.
    EXPECT_EQ(Variant(1).size(), 0u);
}

TEST(OleDate, RoundTripsAndRejectsBadParts) {
    // The values run from 0001-01-01 (-693593) to the last second of 9999-12-31 and include -1.25,
    // whose time part lies before day zero. The tolerance of 1e-8 day is just under a millisecond.
    for (const double d : {0.0, 1.5, 45283.25, -1.25, -693593.0, 2958465.999988426}) {
        const auto p = decodeOleDate(d);
        // Stops here on a failed decode, because the next line dereferences the result.
        ASSERT_TRUE(p) << d;
        EXPECT_NEAR(*encodeOleDate(*p), d, 1e-8) << d;
    }
    // February 29 needs a leap year, and hour 24 is refused even on a valid day. A T between date
    // and time and a fraction of a second are accepted.
    EXPECT_FALSE(parseOleDate("2025-02-29"));
    EXPECT_TRUE(parseOleDate("2024-02-29"));
    EXPECT_FALSE(parseOleDate("2024-02-29 24:00:00"));
    EXPECT_TRUE(parseOleDate("2024-02-29T23:59:59.5"));
    EXPECT_FALSE(decodeOleDate(std::numeric_limits<double>::infinity()));
    // 23:59:59.6 shows as the next day's midnight, not as 24:00:00
    EXPECT_EQ(*formatOleDate(date(2026, 12, 22, 23, 59, 59) + 0.6 / 86400), "2026-12-23");
}

}  // namespace
