/*
 * Runs filter texts through a recordset and checks which rows stay visible, how bad texts are
 * refused and where the current row ends up. Most tests start from the shared six-row sample, set
 * a filter and read the visible rows back by key. A refused text raises EDatabaseError and leaves
 * the earlier filter in force, so several tests set a good filter first and look at it again
 * afterwards. Tables pair each text with its expected keys or error, and the text is printed when
 * a check fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "RecordsetFixture.h"
#include "platform/data/Exceptions.h"

namespace {

TEST(RecordsetFilter, SelectsTheMatchingRows) {
    // Row 5 is Null in each column but its key, so the comparisons with ordinary values leave it
    // out, even LIKE '*'. It shows up for = NULL and for a blank filter. Both * and % work as
    // wildcards.
    const KeysCase cases[] = {
        {"l_type=3", {1, 3}},
        {"l_type=-1", {2}},
        {"L_TYPE = 3", {1, 3}},
        {"[l_type]=3", {1, 3}},
        {"l_type<>3", {2, 4, 6}},  // Null is neither equal nor different
        {"l_type < 3", {2, 4}},
        {"l_type >= 3", {1, 3, 6}},
        {"l_type <= -1", {2}},
        {"l_type > 6.5", {6}},
        {"l_type = '3'", {1, 3}},  // a numeric text against a number column
        {"l_type = 'x'", {}},
        {"vc_name = 'alpha'", {1, 6}},  // texts ignore ASCII case
        {"vc_name = 'O''Neil'", {3}},
        {"vc_name > 'b'", {2, 3, 4}},
        {"vc_name LIKE 'al*'", {1, 6}},
        {"vc_name like '%A'", {1, 2, 4, 6}},
        {"vc_name LIKE '*et*'", {2}},
        {"vc_name LIKE 'g*a'", {4}},
        {"vc_name LIKE '*'", {1, 2, 3, 4, 6}},
        {"vc_name LIKE 'a*p*a'", {1, 6}},
        {"vc_name LIKE 'alpha'", {1, 6}},
        {"en_amount = 10.5", {1, 6}},
        {"en_amount < 0", {3}},
        {"d_date = #2026-12-22#", {3, 4}},
        {"d_date > #2026-12-22 12:00:00#", {6}},
        {"d_date = '2026-12-21'", {2}},
        {"b_done = TRUE", {1, 3, 6}},
        {"b_done = 0", {2, 4}},
        {"账套名称 = '乙'", {2}},
        {"[账套名称] LIKE '丙*'", {3}},
        {"l_type=3 AND vc_name='alpha'", {1}},
        {"l_type=3 or l_type=-1", {1, 2, 3}},
        {"l_type=1 OR l_type=3 AND vc_name LIKE 'o*'", {3, 4}},  // AND binds first
        {"(l_type=1 OR l_type=3) AND vc_name LIKE 'o*'", {3}},
        {"((l_type=7))", {6}},
        {"vc_name = NULL", {5}},
        {"vc_name <> NULL", {1, 2, 3, 4, 6}},
        {"", {1, 2, 3, 4, 5, 6}},
        {"   ", {1, 2, 3, 4, 5, 6}},
    };
    for (const KeysCase &c : cases) {
        // A fresh recordset for each case keeps one filter from affecting the next.
        auto rs = sampleRecordset();
        rs->setFilter(c.text);
        Keys got = keysInOrder(rs);
        Keys want = c.keys;
        // Both lists are sorted because this table states which rows match, not their order.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.text;
        EXPECT_EQ(rs->RecordCount(), static_cast<std::int64_t>(c.keys.size())) << c.text;
        // The text must come back exactly as given, blanks included, not trimmed or normalised.
        EXPECT_EQ(rs->filter(), c.text);
    }
}

// A text column against a number reads each text as a number; texts that are none never
// match, whatever the operator.
TEST(RecordsetFilter, TextCellsAgainstNumbersAndDates) {
    // Which reading of a text applies depends on the literal: v = 12 compares numbers and finds
    // "12" and " 12.0 ", while v = '12' compares texts and finds row 1 alone.
    auto rs = Recordset::create({{"k", RsType::Integer}, {"v", RsType::Text}});
    rs->appendRow({1, "12"});
    rs->appendRow({2, " 12.0 "});
    rs->appendRow({3, "abc"});
    rs->appendRow({4, "-3"});
    rs->appendRow({5, "2026-12-22"});
    rs->appendRow({6, "true"});
    const KeysCase cases[] = {
        {"v = 12", {1, 2}},
        {"v <> 12", {4}},
        {"v < 0", {4}},
        {"v = '12'", {1}},
        {"v = #2026-12-22#", {5}},
        {"v > #2026-01-01#", {5}},
        {"v = TRUE", {6}},
        // texts as they are: " 12.0 " starts with a blank
        {"v LIKE '1*'", {1}},
        {"k LIKE '1*'", {1}},  // a number column matched by its text
    };
    for (const KeysCase &c : cases) {
        // The recordset is reused here, so each call must replace the filter before it rather than
        // narrow it further.
        rs->setFilter(c.text);
        EXPECT_EQ(keysInOrder(rs), c.keys) << c.text;
    }
}

TEST(RecordsetFilter, BadCriteriaSayWhatAndWhereAndKeepThePreviousFilter) {
    struct Case {
        const char *criteria;
        const char *what;  // a part of the message
        int position;      // 1-based character position named in the message
    };
    // A missing part is reported where it was expected, even one past the end: "l_type=3 AND" has
    // 12 characters and names 13. An unclosed bracket or quote is reported where it opens. With
    // 账套名称 = 甲 the value is character 8, though it would be byte 16 in UTF-8.
    const Case cases[] = {
        {"l_type", "缺少比较运算符", 7},
        {"l_type=", "缺少比较值", 8},
        {"nope=3", "\"nope\" 不存在", 1},
        {"l_type==3", "缺少比较值", 8},
        {"l_type=3 l_type=4", "AND 或 OR", 10},
        {"l_type=3 AND", "缺少字段名", 13},
        {"(l_type=3", "右括号", 1},
        {"l_type=3)", "多余的右括号", 9},
        {"vc_name='abc", "单引号", 9},
        {"d_date=#2026-13-01#", "日期", 9},
        {"d_date=#2026-12-01", "#", 8},
        {"l_type=3x", "数值", 8},
        {"l_type LIKE 3", "LIKE 后应为文本值", 13},
        {"l_type > NULL", "NULL", 8},
        {"[l_type=3", "]", 1},
        {"账套名称 = 甲", "缺少比较值", 8},  // characters, not bytes
        {"l_type != 3", "缺少比较运算符", 8},
    };
    for (const Case &c : cases) {
        auto rs = sampleRecordset();
        // Gives the failing call something to preserve; rows 1 and 3 match.
        rs->setFilter("l_type=3");
        try {
            rs->setFilter(c.criteria);
            ADD_FAILURE() << "accepted: " << c.criteria;
        } catch (const EDatabaseError &e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.what), std::string::npos) << c.criteria << ": " << message;
            // The words around the number are part of the search, so an expected 1 is not
            // satisfied by a message that names 13.
            EXPECT_NE(message.find("第 " + std::to_string(c.position) + " 个字符"),
                      std::string::npos)
                << c.criteria << ": " << message;
        }
        EXPECT_EQ(rs->filter(), "l_type=3") << c.criteria;
        EXPECT_EQ(rs->RecordCount(), 2) << c.criteria;
    }
}

TEST(RecordsetFilter, NestingIsCappedWithAnErrorNotACrash) {
    auto rs = sampleRecordset();
    const auto nested = [](int depth) {
        return std::string(static_cast<std::size_t>(depth), '(') + "l_type=3" +
               std::string(static_cast<std::size_t>(depth), ')');
    };
    // Exactly 64 levels are accepted and 65 are refused. The run of 100000 open brackets must end
    // in the same exception, not in an exhausted stack, and the depth-64 filter still shows its
    // two rows after both failures.
    rs->setFilter(nested(64));
    EXPECT_EQ(rs->RecordCount(), 2);
    EXPECT_THROW(rs->setFilter(nested(65)), EDatabaseError);
    EXPECT_THROW(rs->setFilter(std::string(100000, '(')), EDatabaseError);
    EXPECT_EQ(rs->RecordCount(), 2);
}

TEST(RecordsetFilter, LongChainsNeedNoDepth) {
    auto rs = sampleRecordset();
    std::string criteria = "l_type=7";
    // 5001 comparisons joined by OR are far more than the 64 levels allowed for brackets, so a
    // chain must not count as nesting. Row 2 matches the repeated term and row 6 the first.
    for (int i = 0; i < 5000; ++i)
        criteria += " OR l_type=-1";
    rs->setFilter(criteria);
    EXPECT_EQ(keysInOrder(rs), (Keys{2, 6}));
}

TEST(RecordsetFilter, SettingAFilterMovesToTheFirstRowAndClearingShowsAll) {
    auto rs = sampleRecordset();
    rs->setAbsolutePosition(4);
    rs->setFilter("l_type=3");
    EXPECT_EQ(rs->AbsolutePosition(), 1);
    EXPECT_EQ(rs->value("l_ztbh").toInt(), 1);
    // With no row left, BOF and EOF_ are both true, the position is 0 and reading a value raises.
    // Clearing the filter then lands on row 1, not on the row that was current before.
    rs->setFilter("l_type=99");
    EXPECT_TRUE(rs->BOF());
    EXPECT_TRUE(rs->EOF_());
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    EXPECT_THROW(rs->value(0), EDatabaseError);
    rs->setFilter("");
    EXPECT_EQ(rs->RecordCount(), 6);
    EXPECT_EQ(rs->AbsolutePosition(), 1);
}

TEST(RecordsetFilter, RowsAppendedLaterAreFiltered) {
    auto rs = sampleRecordset();
    rs->setFilter("l_type=3");
    // Row 7 has l_type 3 and joins the visible rows at once; row 8 has 4 and stays hidden, without
    // the filter being set again.
    rs->appendRow({7, "late", 3});
    rs->appendRow({8, "later", 4});
    EXPECT_EQ(keysInOrder(rs), (Keys{1, 3, 7}));
}

}  // namespace
