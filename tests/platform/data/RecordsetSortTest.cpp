#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RecordsetFixture.h"
#include "platform/data/Exceptions.h"

namespace {

TEST(RecordsetSort, OrdersStablyInEitherDirection) {
    const KeysCase cases[] = {
        {"l_type", {5, 2, 4, 1, 3, 6}},  // Null first, ties in natural order
        {"l_type ASC", {5, 2, 4, 1, 3, 6}},
        {"l_type DESC", {6, 1, 3, 4, 2, 5}},  // Null last, ties still in natural order
        {"en_amount desc, l_ztbh desc", {4, 6, 1, 2, 3, 5}},
        {"d_date, vc_name DESC", {5, 1, 2, 4, 3, 6}},
        {"vc_name", {5, 6, 1, 3, 2, 4}},     // UTF-8 byte order: upper case first
        {"[账套名称]", {5, 4, 3, 2, 6, 1}},  // code point order
        {"b_done, l_ztbh DESC", {5, 4, 2, 6, 3, 1}},
        {"  L_TYPE   desc  ", {6, 1, 3, 4, 2, 5}},
        {"", {1, 2, 3, 4, 5, 6}},
    };
    for (const KeysCase &c : cases) {
        auto rs = sampleRecordset();
        rs->setSort(c.text);
        EXPECT_EQ(keysInOrder(rs), c.keys) << c.text;
        EXPECT_EQ(rs->sort(), c.text);
    }
}

// A column of texts only sorts on the bytes after the prefix all of them share: texts that
// differ only past it, or only in length, or by a zero byte, still come in byte order.
TEST(RecordsetSort, TextsWithALongCommonPrefixKeepByteOrder) {
    const std::string p = "账套-2026-12-";
    const std::vector<std::string> texts = {p + "b",
                                            p + "a",
                                            p + "abcdefghij",
                                            p + "abcdefghi",
                                            p + "a",
                                            p,
                                            p + std::string("a\0", 2),
                                            p + "abcdefghik",
                                            p + "\xff",
                                            p + "abcdefghij"};
    auto rs = Recordset::create({{"l_ztbh", RsType::Integer}, {"vc_name", RsType::Text}});
    for (std::size_t i = 0; i < texts.size(); ++i)
        rs->appendRow({static_cast<int>(i + 1), texts[i]});
    for (const bool descending : {false, true}) {
        Keys expected(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i)
            expected[i] = static_cast<int>(i + 1);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const std::string &x = texts[static_cast<std::size_t>(a - 1)];
            const std::string &y = texts[static_cast<std::size_t>(b - 1)];
            return descending ? y < x : x < y;
        });
        rs->setSort(descending ? "vc_name DESC" : "vc_name");
        EXPECT_EQ(keysInOrder(rs), expected) << descending;
    }
    rs->setSort("vc_name, l_ztbh DESC");  // ties go to the next key
    const Keys order = keysInOrder(rs);
    EXPECT_EQ(order.front(), 6);
    EXPECT_EQ((Keys{order[1], order[2]}), (Keys{5, 2}));
}

TEST(RecordsetSort, BadSortTextRaisesAndKeepsThePreviousOrder) {
    for (const char *bad :
         {"nope", "l_type UP", "l_type,", ",l_type", "l_type DESC vc_name", "[l_type"}) {
        auto rs = sampleRecordset();
        rs->setSort("l_type DESC");
        EXPECT_THROW(rs->setSort(bad), EDatabaseError) << bad;
        EXPECT_EQ(rs->sort(), "l_type DESC");
        EXPECT_EQ(keysInOrder(rs), (Keys{6, 1, 3, 4, 2, 5})) << bad;
    }
    auto rs = sampleRecordset();
    try {
        rs->setSort("l_type, nope DESC");
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_NE(std::string(e.what()).find("\"nope\""), std::string::npos) << e.what();
    }
}

TEST(RecordsetSort, KeepsTheCurrentRowAndWorksUnderAFilter) {
    auto rs = sampleRecordset();
    rs->setAbsolutePosition(4);  // l_ztbh 4
    rs->setSort("l_type DESC");
    EXPECT_EQ(rs->value("l_ztbh").toInt(), 4);
    EXPECT_EQ(rs->AbsolutePosition(), 4);
    rs->setFilter("l_type >= 1");
    EXPECT_EQ(keysInOrder(rs), (Keys{6, 1, 3, 4}));
    rs->setSort("");
    EXPECT_EQ(keysInOrder(rs), (Keys{1, 3, 4, 6}));
}

}  // namespace
