/*
 * Checks record filtering from the inside out: first the plain functions that judge one condition,
 * read a number, pick keys or name a field type, then whole passes over a dataset, and last the
 * number comparison on its own. The pass tests run twice, on an ADO dataset and on an in-memory
 * one, both filled from kRows with the same columns in the same order. FilterPass::run builds a
 * fresh dataset, gives a TConditionFilter to runFilterPass, notes where the cursor stopped and
 * then reads the surviving keys with keysOf. That order matters, because keysOf moves the cursor.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "listframe/core/FilterConditions.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/OleDate.h"
#include "platform/data/Recordset.h"

namespace {

// The field stands on the left of a comparison: value 9, field 10.5 and op 6 hold because 10.5 is
// greater than 9.
struct ConditionCase {
    const char *value;
    const char *field;
    const char *op;
    // With this set, 2026-12-22 is compared as 20261222, which is greater than 20261201. With a
    // time the remainder "20261222 10:00:00" is no number, so neither 6 nor 7 holds.
    bool isDate;
    bool expected;
};

TEST(MatchCondition, FollowsTheTableOfCodes) {
    const ConditionCase cases[] = {
        // Equality compares trimmed texts, so an empty value finds the empty fields only.
        {"", "", "0", false, true},
        {"", " \t", "0", false, true},
        {"", "x", "0", false, false},
        {" a ", "a", "0", false, true},
        {"a", "A", "0", false, false},
        {"a", "b", "1", false, true},
        {"a", "a", "1", false, false},
        // An empty value: never a beginning or a part, always an ending and never contained.
        {"", "abc", "2", false, false},
        {"", "abc", "4", false, false},
        {"", "abc", "3", false, true},
        {"", "abc", "5", false, true},
        {"ab", "abc", "2", false, true},
        {"AB", "abc", "2", false, false},
        {"bc", "abc", "3", false, true},
        {"abcd", "abc", "3", false, false},
        {"b", "abc", "4", false, true},
        {"b", "abc", "5", false, false},
        // Greater and less compare numbers; equality still compares the texts.
        {"9", "10.5", "6", false, true},
        {"9", "10.5", "7", false, false},
        {"100.00", "100", "0", false, false},
        {"1,234.50", "2000", "6", false, true},
        {"-1,234.50", "-2000", "7", false, true},
        {"abc", "5", "6", false, false},
        {"5", "abc", "7", false, false},
        {"5", "", "7", false, false},
        // Dates lose their dashes; a time of day leaves a blank and colons behind.
        {"2026-12-01", "2026-12-22", "6", true, true},
        {"2026-12-01", "2026-12-22 10:00:00", "6", true, false},
        {"2026-12-31", "2026-12-22 10:00:00", "7", true, false},
        {"2026-12-22", "2026-12-22", "0", true, true},
        {"", "", "0", true, true},
        {"", "2026-12-22", "0", true, false},
        {"", "2026-12-22", "6", true, false},
        // No operator, or none of the eight: every record.
        {"x", "y", "99", false, true},
        {"x", "y", "", false, true},
        {"x", "y", "abc", false, true},
        {"x", "y", "8", false, true},
    };
    for (const ConditionCase &c : cases) {
        EXPECT_EQ(MatchCondition(c.value, c.field, c.op, c.isDate), c.expected)
            << "value '" << c.value << "' field '" << c.field << "' op " << c.op;
    }
}

TEST(parseFilterNumber, ReadsPlainAndGroupedNumbers) {
    const std::pair<const char *, double> good[] = {{"12", 12},    {"-12.5", -12.5},
                                                    {"+3", 3},     {"1,234,567.25", 1234567.25},
                                                    {"1E3", 1000}, {".5", 0.5}};
    for (const auto &[text, expected] : good) {
        double value = 0;
        EXPECT_TRUE(parseFilterNumber(text, value)) << text;
        EXPECT_DOUBLE_EQ(value, expected) << text;
    }
    // The C library's number reader would stop after the 12 in "12a" and would accept "nan" and
    // "inf", so the whole text has to be judged. 1e999 lies beyond the range of a double. Only the
    // result is checked here; what value holds after a failure is left open.
    for (const char *bad : {"", "-", "1,", ",1", "1 000", "12a", "1,,2", "nan", "inf", "1e999"}) {
        double value = 0;
        EXPECT_FALSE(parseFilterNumber(bad, value)) << bad;
    }
}

TEST(MatchPickListKeys, CollectsTheKeysOfMatchingCaptions) {
    const std::vector<std::string> captions{"A", "B", "CA"};
    const std::vector<std::string> keys{"1", "2", "3"};
    // Code 4 looks for a part, so "A" is found in "A" and in "CA", giving keys 1 and 3. A
    // semicolon follows each key, the last one included.
    EXPECT_EQ(MatchPickListKeys(captions, keys, "A", "4"), "1;3;");
    EXPECT_EQ(MatchPickListKeys(captions, keys, "B", "0"), "2;");
    EXPECT_EQ(MatchPickListKeys(captions, keys, "Z", "0"), "");
    // A caption without a key adds nothing.
    EXPECT_EQ(MatchPickListKeys(captions, {"1"}, "A", "4"), "1;");
}

TEST(filterFieldType, FollowsTheFieldTypeAndThePickList) {
    struct Case {
        TFieldType type;
        const char *plain;
        // A pick list turns the number types into string, while the date types stay date.
        // Currency, word and auto-increment fields are string even without one.
        const char *withPickList;
    };
    const Case cases[] = {{ftSmallint, "number", "string"}, {ftInteger, "number", "string"},
                          {ftFloat, "number", "string"},    {ftBCD, "number", "string"},
                          {ftLargeint, "number", "string"}, {ftFMTBcd, "number", "string"},
                          {ftDate, "date", "date"},         {ftTime, "date", "date"},
                          {ftDateTime, "date", "date"},     {ftWideString, "string", "string"},
                          {ftCurrency, "string", "string"}, {ftWord, "string", "string"},
                          {ftAutoInc, "string", "string"},  {ftBoolean, "string", "string"},
                          {ftTimeStamp, "string", "string"}};
    for (const Case &c : cases) {
        // The cast makes a failure print the enum's number.
        EXPECT_EQ(filterFieldType(c.type, false), c.plain) << int(c.type);
        EXPECT_EQ(filterFieldType(c.type, true), c.withPickList) << int(c.type);
    }
}

// Records: l_ztbh (integer), vc_code (text key of a lookup column), en_amount (number),
// d_date (date).
struct Row {
    int key;
    const char *code;
    double amount;
    int day;  // of December 2026
};

// The codes overlap on purpose: 2 ends 12, and B ends AB, so a lookup that compared parts instead
// of whole keys would keep too many records. Record 6 covers the empty field, records 5 and 6 the
// negative and the zero amount.
const std::vector<Row> kRows = {{1, "1", 5, 1},      {2, "2", 10.5, 10}, {3, "12", 100, 20},
                                {4, "AB", 2000, 22}, {5, "B", -3, 31},   {6, "", 0, 15}};

std::unique_ptr<TDataSet> dataSetOf(bool ado, const std::vector<Row> &rows) {
    // One day before 1 December, because an OLE date counts days: adding day 1 gives the 1st and
    // adding 31 gives the last of the month.
    const double december = *encodeOleDate({2026, 12, 1}) - 1;
    if (ado) {
        auto rs = Recordset::create({{"l_ztbh", RsType::Integer},
                                     {"vc_code", RsType::Text},
                                     {"en_amount", RsType::Double},
                                     {"d_date", RsType::Date}});
        for (const Row &r : rows)
            rs->appendRow({r.key, r.code, r.amount, Variant::fromDate(december + r.day)});
        auto ds = std::make_unique<TADODataSet>();
        ds->setRecordset(rs);
        return ds;
    }
    auto ds = std::make_unique<TMemDataSet>();
    ds->setFields({{"l_ztbh", ftInteger},
                   {"vc_code", ftWideString},
                   {"en_amount", ftFloat},
                   {"d_date", ftDate}});
    for (const Row &r : rows)
        ds->appendRow({r.key, r.code, r.amount, Variant::fromDate(december + r.day)});
    // Called once the fields and rows are in place; the ADO branch needs only setRecordset.
    ds->Open();
    return ds;
}

// Leaves the cursor at the end, so read any position of interest before calling this.
std::vector<int> keysOf(TDataSet &data) {
    std::vector<int> keys;
    for (data.First(); !data.Eof(); data.Next())
        keys.push_back(static_cast<int>(data.FieldByName("l_ztbh").AsInteger()));
    return keys;
}

// The field is a column index counted from 0, as in 2 for en_amount; -1 means that no field is
// chosen.
TFilterRowSpec plainRow(int field, const char *value, const char *op, bool isDate = false) {
    TFilterRowSpec row;
    row.field = field;
    row.value = value;
    row.opCode = op;
    row.isDate = isDate;
    return row;
}

// Fills matchedKeys and leaves value at its default. The keys are compared with vc_code, column 1,
// and an empty list keeps no record.
TFilterRowSpec lookupRow(std::vector<std::string> keys) {
    TFilterRowSpec row;
    row.field = 1;
    row.opCode = "0";
    row.lookup = true;
    row.matchedKeys = std::move(keys);
    return row;
}

class FilterPass : public ::testing::TestWithParam<bool> {
protected:
    // Replaces m_data, m_deleted and m_endedAtStart on each call, but appends to m_reports, so
    // check the reports before a second run in the same test.
    std::vector<int> run(std::vector<TFilterRowSpec> rows) {
        m_data = dataSetOf(GetParam(), kRows);
        // Starting on the last record gives m_endedAtStart its meaning: a pass that left the
        // cursor alone would not end on the first one.
        m_data->Last();
        const TConditionFilter filter(std::move(rows));
        m_deleted = runFilterPass(*m_data, filter, [this](std::int64_t done, std::int64_t total) {
            m_reports.emplace_back(done, total);
        });
        // RecNo is 1 on the first record but -1 when nothing is left, so both outcomes need their
        // own expected value.
        m_endedAtStart = m_data->Bof() && m_data->RecNo() == (m_data->IsEmpty() ? -1 : 1);
        return keysOf(*m_data);
    }
    std::unique_ptr<TDataSet> m_data;
    std::int64_t m_deleted = 0;
    bool m_endedAtStart = false;
    std::vector<std::pair<std::int64_t, std::int64_t>> m_reports;
};

// The second pass adds a date condition to the amount condition: of records 2, 3 and 4, the last
// is dated the 22nd and is not below 21 December, so 2 and 3 remain.
TEST_P(FilterPass, KeepsTheRecordsThatSatisfyEveryRow) {
    EXPECT_EQ(run({plainRow(2, "9", "6")}), (std::vector<int>{2, 3, 4}));
    // The amounts 5, -3 and 0 are not greater than 9.
    EXPECT_EQ(m_deleted, 3);
    ASSERT_FALSE(m_reports.empty());
    // The total stays at the six records present at the start, although three are deleted on the
    // way.
    EXPECT_EQ(m_reports.front(), (std::pair<std::int64_t, std::int64_t>{0, 6}));
    EXPECT_EQ(m_reports.back(), (std::pair<std::int64_t, std::int64_t>{6, 6}));
    // The walk ends where a backward walk does: on the first record, at the beginning.
    EXPECT_TRUE(m_endedAtStart);

    // Rows combine with AND; a row without a field or operator holds for every record.
    EXPECT_EQ(run({plainRow(2, "9", "6"), plainRow(3, "2026-12-21", "7", true),
                   plainRow(-1, "x", "0"), plainRow(1, "zz", "99")}),
              (std::vector<int>{2, 3}));
}

TEST_P(FilterPass, CanRemoveEverythingOrNothing) {
    // An empty value is never a part of a text, so each record fails, whereas code 5 below is the
    // reverse and deletes none.
    EXPECT_EQ(run({plainRow(1, "", "4")}), (std::vector<int>{}));
    EXPECT_TRUE(m_data->IsEmpty());
    EXPECT_TRUE(m_endedAtStart);
    EXPECT_EQ(run({plainRow(1, "", "5")}).size(), kRows.size());
    EXPECT_EQ(m_deleted, 0);
}

// A record satisfies a lookup row exactly when its key is one of the matched keys: a key that
// only ends another one (2 in 12) or a part of one (B in AB) is no match, and neither is an
// empty field.
TEST_P(FilterPass, ALookupRowKeepsExactlyTheMatchedKeys) {
    struct Case {
        std::vector<std::string> matched;
        // These are l_ztbh values, not codes: the matched code 12 belongs to record 3. With A and
        // B only record 5 stays, as no record has the code A.
        std::vector<int> kept;
    };
    const Case cases[] = {
        {{"12", "2"}, {2, 3}}, {{"12"}, {3}},         {{"AB"}, {4}},
        {{"A", "B"}, {5}},     {{"1", "12"}, {1, 3}}, {{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(run({lookupRow(c.matched)}), c.kept) << c.matched.size();
}

// Greater and less read the number the field's text shows (15 significant digits), not the
// stored binary value: 0.1 + 0.2 shows as 0.3.
TEST(FilterNumbers, CompareWhatTheFieldTextShows) {
    TMemDataSet data;
    data.setFields({{"l_ztbh", ftInteger}, {"en_amount", ftFloat}});
    // The stored sum is slightly above 0.3, so a binary comparison would call it greater; read as
    // text it equals 0.3 and is kept by code 0 alone.
    data.appendRow({1, 0.1 + 0.2});
    data.appendRow({2, 0.31});
    // This is 2 to the power of 53 plus 1, which a double cannot hold, and its last digit is past
    // the 15 shown, so it is not greater than 9007199254740992.
    data.appendRow({3, Variant(std::int64_t{9007199254740993})});
    data.Open();
    struct Case {
        const char *value;
        const char *op;
        std::vector<int> kept;
    };
    const Case cases[] = {{"0.3", "6", {2, 3}},
                          {"0.3", "7", {}},
                          {"0.3", "0", {1}},
                          {"9007199254740992", "6", {}},
                          {"0.305", "7", {1}}};
    for (const Case &c : cases) {
        // Column 1 is en_amount here, since this dataset has only two fields.
        TConditionFilter filter({plainRow(1, c.value, c.op)});
        std::vector<int> kept;
        for (data.First(); !data.Eof(); data.Next()) {
            // Judges the current record without deleting it, so one dataset serves all cases.
            if (filter.accepts(data))
                kept.push_back(static_cast<int>(data.FieldByName("l_ztbh").AsInteger()));
        }
        EXPECT_EQ(kept, c.kept) << c.value << " " << c.op;
    }
}

// The parameter chooses the dataset in dataSetOf, true for ADO, and the lambda puts that kind into
// the test's name.
INSTANTIATE_TEST_SUITE_P(BothDataSetKinds, FilterPass, ::testing::Values(true, false),
                         [](const auto &info) { return info.param ? "ADO" : "Memory"; });

}  // namespace
