/*
 * These tests check what fields report about themselves and how their values convert to text,
 * numbers, dates and flags, first on both dataset kinds and then on hand-built in-memory rows. The
 * rest concerns the ADO dataset alone: it works on the recordset it is given, sharing cursor,
 * filter and sort with it, and tells its links when it opens or closes.
 */
#include <gtest/gtest.h>

#include "DataSetFixture.h"
#include "platform/data/Exceptions.h"

namespace {

class DataSetFields : public ::testing::TestWithParam<DataSetKind> {
protected:
    std::unique_ptr<TDataSet> ds = sampleDataSet(GetParam());
};

TEST_P(DataSetFields, FieldDefsCarryTypeScaleAndHidden) {
    const auto &defs = ds->FieldDefs();
    ASSERT_EQ(defs.size(), 7u);
    EXPECT_EQ(defs[0].DataType, ftInteger);
    EXPECT_EQ(defs[1].DataType, ftWideString);
    EXPECT_EQ(defs[3].DataType, ftBCD);
    // For a decimal field Size carries the number of decimal places, and Precision carries the
    // total number of digits.
    EXPECT_EQ(defs[3].Size, 6);  // NumericScale
    EXPECT_EQ(defs[3].Precision, 18);
    EXPECT_EQ(defs[4].DataType, ftDate);
    EXPECT_EQ(defs[5].DataType, ftBoolean);
    EXPECT_TRUE(defs[6].Hidden);
    EXPECT_FALSE(defs[1].Hidden);
    EXPECT_EQ(ds->FieldCount(), 7);
    EXPECT_EQ(ds->Fields(3).FieldName(), "en_amount");
    EXPECT_EQ(ds->Fields(3).Index(), 3);
    EXPECT_EQ(ds->Fields(3).DataSet(), ds.get());
    EXPECT_THROW(ds->Fields(7), EDatabaseError);
}

TEST_P(DataSetFields, FieldByNameNamesTheFieldAndTheDataSet) {
    // Comparing addresses shows that lookup by name ignores case and returns the very field object
    // that the index gives, not a copy.
    EXPECT_EQ(&ds->FieldByName("VC_Name"), &ds->Fields(1));
    EXPECT_EQ(ds->FindField("账套名称"), &ds->Fields(6));
    // FindField reports a missing name with a null pointer, where FieldByName throws.
    EXPECT_EQ(ds->FindField("nope"), nullptr);
    try {
        ds->FieldByName("l_nope");
        // Reached only if nothing was thrown; without it a lookup that wrongly succeeded would
        // pass unnoticed.
        FAIL();
    } catch (const EDatabaseError &e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("\"l_nope\""), std::string::npos) << message;
        EXPECT_NE(message.find("\"dsSample\""), std::string::npos) << message;
    }
}

TEST_P(DataSetFields, TextFormsAndConversions) {
    ds->setRecNo(1);
    EXPECT_EQ(ds->FieldByName("l_ztbh").AsString(), "1");
    EXPECT_EQ(ds->FieldByName("vc_name").AsString(), "Alpha");
    EXPECT_EQ(ds->FieldByName("en_amount").AsString(), "10.5");
    EXPECT_EQ(ds->FieldByName("d_date").AsString(), "2026-12-20");
    EXPECT_EQ(ds->FieldByName("b_done").AsString(), "True");
    EXPECT_EQ(ds->FieldByName("b_done").DisplayText(), "True");
    EXPECT_EQ(ds->FieldByName("l_type").AsInteger(), 3);
    EXPECT_DOUBLE_EQ(ds->FieldByName("en_amount").AsFloat(), 10.5);
    EXPECT_DOUBLE_EQ(ds->FieldByName("d_date").AsDateTime(), *encodeOleDate({2026, 12, 20}));
    EXPECT_TRUE(ds->FieldByName("b_done").AsBoolean());
    EXPECT_EQ(ds->FieldByName("l_type").Value(), Variant(3));
    try {
        ds->FieldByName("vc_name").AsInteger();
        FAIL();
    } catch (const EVariantError &e) {
        // A failed conversion must name both the field and the offending text, so the error can be
        // traced to a cell.
        EXPECT_NE(std::string(e.what()).find("\"vc_name\""), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("'Alpha'"), std::string::npos) << e.what();
    }

    ds->setRecNo(5);  // the row of Nulls
    // The loop starts at 1 because field 0 holds the key, which is set even on this row.
    for (int i = 1; i < ds->FieldCount(); ++i) {
        EXPECT_TRUE(ds->Fields(i).IsNull()) << i;
        EXPECT_EQ(ds->Fields(i).AsString(), "") << i;
    }
    // Null converts to zero, 0.0 or false without an error, so a caller that must tell Null from
    // zero has to ask IsNull first.
    EXPECT_EQ(ds->FieldByName("l_type").AsInteger(), 0);
    EXPECT_DOUBLE_EQ(ds->FieldByName("en_amount").AsFloat(), 0.0);
    EXPECT_FALSE(ds->FieldByName("b_done").AsBoolean());

    while (!ds->IsEmpty())
        ds->Delete();
    // The dataset is still open but has no current record. The fields read as Null and as empty
    // text, while Value has nothing to return and throws.
    EXPECT_TRUE(ds->Fields(0).IsNull());
    EXPECT_EQ(ds->Fields(0).AsString(), "");
    EXPECT_THROW(ds->Fields(0).Value(), EDatabaseError);
}

INSTANTIATE_TEST_SUITE_P(BothKinds, DataSetFields,
                         ::testing::Values(DataSetKind::Ado, DataSetKind::Mem),
                         [](const auto &info) { return kindName(info.param); });

TEST(DataSetFields, DateTimeAndFloatFormsByFieldType) {
    TMemDataSet ds;
    ds.setFields({{"dt", ftDateTime}, {"f", ftFloat}, {"t", ftTime}, {"flag", ftBoolean}});
    // 1899-12-30 is day zero of OLE dates, so the third cell is a pure time of day. The flag cells
    // are given as the integers 0 and 1 and still read as False and True.
    ds.appendRow({*encodeOleDate({2026, 12, 22, 8, 30, 5}), 1.0 / 3.0,
                  *encodeOleDate({1899, 12, 30, 23, 59, 58}), 0});
    // A date at midnight is shown without its time part, even in a date-time field, and 0.5 is
    // half a day, hence 12:00:00.
    ds.appendRow({*encodeOleDate({2026, 12, 22}), 1234567.125, 0.5, 1});
    ds.Open();
    EXPECT_EQ(ds.Fields(0).AsString(), "2026-12-22 08:30:05");
    // Fifteen significant digits are written; trailing zeros are dropped, as 1234567.125 shows.
    EXPECT_EQ(ds.Fields(1).AsString(), "0.333333333333333");
    EXPECT_EQ(ds.Fields(2).AsString(), "23:59:58");
    EXPECT_EQ(ds.Fields(3).AsString(), "False");
    ds.Next();
    EXPECT_EQ(ds.Fields(0).AsString(), "2026-12-22");
    EXPECT_EQ(ds.Fields(1).AsString(), "1234567.125");
    EXPECT_EQ(ds.Fields(2).AsString(), "12:00:00");
    EXPECT_EQ(ds.Fields(3).AsString(), "True");
    EXPECT_THROW(ds.setFields({}), EDatabaseError);  // open
}

TEST(ADODataSet, SharesTheRecordsetAndItsCursor) {
    const RecordsetPtr rs = sampleRecordset();
    TADODataSet ds;
    ds.setRecordset(rs);
    EXPECT_EQ(ds.Recordset(), rs);
    ds.setRecNo(3);
    // There is one cursor, not two kept in step: a move made through either object is seen through
    // the other at once.
    EXPECT_EQ(rs->AbsolutePosition(), 3);
    rs->setAbsolutePosition(5);
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_TRUE(ds.Fields(1).IsNull());

    ds.setFilter("l_type=3");
    EXPECT_EQ(rs->filter(), "l_type=3");
    EXPECT_EQ(ds.Filter(), "l_type=3");
    EXPECT_EQ(ds.RecordCount(), 2);
    // Setting a filter puts the cursor on the first record that passes, unlike setSort below,
    // which keeps the current record.
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.setFilter("l_type=99");
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    // A filter that cannot be parsed throws and leaves the previous one in force; a bad sort
    // behaves the same way.
    EXPECT_THROW(ds.setFilter("l_type=="), EDatabaseError);
    EXPECT_EQ(ds.Filter(), "l_type=99");
    // The filter must be cleared first, since with no visible records setRecNo(4) would be out of
    // range.
    ds.setFilter("");

    ds.setRecNo(4);
    ds.setSort("vc_name DESC");
    EXPECT_EQ(ds.Sort(), "vc_name DESC");
    EXPECT_EQ(key(ds), 4);  // the current record stays current
    EXPECT_FALSE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_THROW(ds.setSort("nope"), EDatabaseError);
    EXPECT_EQ(ds.Sort(), "vc_name DESC");

    // A recordset moved past its end behind the dataset's back.
    rs->MoveLast();
    rs->MoveNext();
    // Past the end there is no current record, so RecNo is -1 although six remain. The dataset
    // must recover from this state: Next reports Eof, and Prior returns to record 6.
    EXPECT_EQ(ds.RecNo(), -1);
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    ds.Prior();
    EXPECT_EQ(ds.RecNo(), 6);

    // Taking the recordset away closes the dataset, and Open then has nothing to open.
    ds.setRecordset(nullptr);
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.Recordset(), nullptr);
    EXPECT_THROW(ds.Open(), EDatabaseError);
}

TEST(ADODataSet, OpeningTellsTheLinks) {
    TADODataSet ds;
    TDataSource source;
    // The link is declared after the source and the dataset, so it is destroyed before them.
    struct Link : TDataLink {
        int active = 0;
        void activeChanged() override { ++active; }
    } link;
    source.addLink(&link);
    source.setDataSet(&ds);
    // Assigning a recordset opens the dataset by itself, so no call to Open is needed before the
    // link is told.
    ds.setRecordset(sampleRecordset());
    ds.Close();
    ds.setRecordset(sampleRecordset());
    EXPECT_EQ(link.active, 4);  // bound, opened, closed, opened
}

TEST(ADODataSet, ReboundToAnEmptyRecordset) {
    TADODataSet ds;
    ds.setRecordset(sampleRecordset());
    // Replacing the recordset while open must rebuild the field list as well: one field remains,
    // and the old names are no longer found.
    ds.setRecordset(Recordset::create({{"a", RsType::Integer}}));
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), -1);
    EXPECT_EQ(ds.FieldCount(), 1);
    EXPECT_EQ(ds.FindField("l_ztbh"), nullptr);
}

}  // namespace
