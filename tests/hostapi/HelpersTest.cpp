/*
 * Exercises small host helpers: splitting text, a one-digit test, a conditional pick, an in-place
 * pointer sort, date text and the message box hook. Most tests walk a table of inputs and expected
 * results. No fixture is shared, but two tests change process-wide state, the hook and the ini
 * file name, and reset it before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "hostapi/qvLib.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"

namespace {

using Pieces = std::vector<std::string>;

// A separator ends a piece, so "a|b|" gives two pieces, "|" gives one empty piece and "" gives
// none.
TEST(StrToArray, SplitsAtTheSeparatorAndDropsOnlyATrailingEmptyPiece) {
    struct Case {
        const char *text;
        Pieces pieces;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a|b|c", {"a", "b", "c"}},
        {"a|b|", {"a", "b"}},
        {"a||b", {"a", "", "b"}},
        {"|a", {"", "a"}},
        {"|", {""}},
        {"||", {"", ""}},
        {"估值表|批量做账", {"估值表", "批量做账"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StrToArray(c.text, '|'), c.pieces) << '"' << c.text << '"';
}

TEST(IsNumeric, OnlyASingleDigit) {
    for (const char *yes : {"0", "5", "9"})
        EXPECT_TRUE(isNumeric(yes)) << yes;
    // Slash and colon sit right before '0' and right after '9' in ASCII, so they catch a range
    // check that is off by one.
    for (const char *no : {"", "a", "12", "-", " ", "٣", "/", ":"})
        EXPECT_FALSE(isNumeric(no)) << no;
}

TEST(Iif, ChoosesByTheCondition) {
    EXPECT_EQ(IIF(true, Variant(1), Variant("x")), Variant(1));
    EXPECT_EQ(IIF(false, Variant(1), Variant("x")), Variant("x"));
}

int compareInts(void *a, void *b) {
    // The difference cannot overflow for the small values sorted here; for operands such as
    // INT_MIN and 1 it would.
    return *static_cast<int *>(a) - *static_cast<int *>(b);
}

// Says a < b and b < a at once, which no strict ordering allows; std::sort may run out of bounds
// on such an answer.
int alwaysLess(void *, void *) {
    return -1;
}

TEST(DoListSort, SortsInPlaceAndSurvivesAnInconsistentCompare) {
    std::vector<int> values = {5, 3, 9, 1, 3, 7, 0};
    std::vector<void *> list;
    // The list points into the vector, so the vector must not grow while the list is in use.
    for (int &v : values)
        list.push_back(&v);
    doListSort(list, compareInts);
    std::vector<int> sorted;
    for (void *p : list)
        sorted.push_back(*static_cast<int *>(p));
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 3, 3, 5, 7, 9}));

    std::vector<int> many(100);
    std::vector<void *> manyList;
    for (int &v : many)
        manyList.push_back(&v);
    doListSort(manyList, alwaysLess);
    EXPECT_EQ(manyList.size(), 100u);
    std::vector<void *> single = {&values[0]};
    doListSort(single, compareInts);
    EXPECT_EQ(single.front(), &values[0]);
}

TEST(DateText, WritesDaysAndReadsBackExactlyWhatItWrites) {
    struct Case {
        double date;
        const char *text;
    } cases[] = {
        {46013.0, "2025-12-22"},
        {46013.75, "2025-12-22"},  // the time of day is not part of the text
        {0.0, "1899-12-30"},
        {-1.25, "1899-12-29"},
        {*encodeOleDate({2024, 2, 29}), "2024-02-29"},
        {*encodeOleDate({9999, 12, 31}), "9999-12-31"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(qvDateToStr(c.date), c.text) << c.date;
        // Truncation, not floor: the date -1.25 belongs to day -1, 1899-12-29, where floor would
        // give -2.
        EXPECT_EQ(qvStrToDateTime(c.text, 0), std::trunc(c.date)) << c.text;
    }
}

TEST(DateText, RaisesOnAnythingElse) {
    // The second argument is a usable date, yet bad text throws instead of falling back to it.
    for (const char *bad : {"", "2025-12-2", "2025/12/22", "2025-12-22 10:00", " 2025-12-22",
                            "2025-02-29", "2025-13-01", "abcd-ef-gh", "22.12.2025"})
        EXPECT_THROW(qvStrToDateTime(bad, 46013.0), EVariantError) << bad;
    EXPECT_THROW(qvDateToStr(std::nan("")), EVariantError);
    EXPECT_THROW(qvDateToStr(1e12), EVariantError);
}

TEST(MsgBox, TheHookSeesTextCaptionAndFlags) {
    std::vector<std::string> seen;
    SetMsgBoxHook([&](const std::string &text, const std::string &caption, int flags) {
        seen.push_back(caption + ":" + text + ":" + std::to_string(flags));
    });
    qvMsgBox("数据库被占用", "查询做账进度", kMbIconWarning);
    // The hook refers to the local vector, so it has to go before this test returns.
    SetMsgBoxHook({});
    EXPECT_EQ(seen, (std::vector<std::string>{"查询做账进度:数据库被占用:48"}));
}

TEST(IniFilename, IsOneSharedSetting) {
    IniFilename() = "/tmp/host.ini";
    EXPECT_EQ(IniFilename(), "/tmp/host.ini");
    IniFilename().clear();
}

}  // namespace
