#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "RecordsetFixture.h"
#include "platform/data/Exceptions.h"
#include "platform/data/TextCollation.h"

namespace {

TEST(RecordsetSort, OrdersStablyInEitherDirection) {
    const KeysCase cases[] = {
        {"l_type", {5, 2, 4, 1, 3, 6}},  // Null first, ties in natural order
        {"l_type ASC", {5, 2, 4, 1, 3, 6}},
        {"l_type DESC", {6, 1, 3, 4, 2, 5}},  // Null last, ties still in natural order
        {"en_amount desc, l_ztbh desc", {4, 6, 1, 2, 3, 5}},
        {"d_date, vc_name DESC", {5, 1, 2, 3, 4, 6}},  // O'Neil after gamma, whatever the case
        {"vc_name", {5, 1, 6, 2, 4, 3}},  // letters before case: Alpha, ALPHA, beta, gamma, O'Neil
        {"[账套名称]", {5, 3, 4, 1, 6, 2}},  // pinyin: bǐng, dīng, jiǎ, wù, yǐ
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

// A column of texts only is sorted by the texts' collation keys, compared from the bytes after
// the prefix all keys share: texts that differ only past it, or only in length, or by a zero
// byte or a byte that is no UTF-8, come in the order the collator itself gives pairwise.
TEST(RecordsetSort, TextsWithALongCommonPrefixFollowTheCollator) {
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
            return descending ? CompareCollated(y, x) < 0 : CompareCollated(x, y) < 0;
        });
        rs->setSort(descending ? "vc_name DESC" : "vc_name");
        EXPECT_EQ(keysInOrder(rs), expected) << descending;
    }
    rs->setSort("vc_name, l_ztbh DESC");  // ties go to the next key
    const Keys order = keysInOrder(rs);
    EXPECT_EQ(order.front(), 6);
    // A zero byte is ignorable in the collation: "a" and "a\0" tie.
    EXPECT_EQ((Keys{order[1], order[2], order[3]}), (Keys{7, 5, 2}));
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

namespace {

// Chinese names in pinyin order, as spreadsheets sort them, in either direction and wherever
// they sit among other texts.
TEST(RecordsetSort, ChineseNamesInPinyinOrder) {
    const std::vector<std::string> names = {"张伟", "王敏", "李涛", "刘帆", "陈军", "杨洋"};
    auto rs = Recordset::create({{"l_ztbh", RsType::Integer}, {"vc_name", RsType::Text}});
    for (std::size_t i = 0; i < names.size(); ++i)
        rs->appendRow({static_cast<int>(i + 1), names[i]});
    struct Case {
        const char *sort;
        Keys keys;
    };
    const Case cases[] = {
        // chén jūn, lǐ tāo, liú fān, wáng mǐn, yáng yáng, zhāng wěi
        {"vc_name", {5, 3, 4, 2, 6, 1}},
        {"vc_name DESC", {1, 6, 2, 4, 3, 5}},
    };
    for (const Case &c : cases) {
        rs->setSort(c.sort);
        EXPECT_EQ(keysInOrder(rs), c.keys) << c.sort;
    }
    // Mixed with other values the same collation holds.
    rs->appendRow({7, Variant::null()});
    rs->setSort("vc_name");
    EXPECT_EQ(keysInOrder(rs), (Keys{7, 5, 3, 4, 2, 6, 1}));
    EXPECT_LT(CompareCollated("王敏", "张伟"), 0);
    EXPECT_LT(CompareCollated("陈军", "李涛"), 0);
}

}  // namespace
