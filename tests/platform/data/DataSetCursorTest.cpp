/*
 * These tests hold both dataset kinds to one set of cursor rules: walking, relative and absolute
 * moves, deletes, lookup, bookmarks and the closed state. The parameterized tests start on an open
 * six-record dataset whose keys equal the record numbers, so a key read after a move shows which
 * record the cursor reached. Deletes break that match, which is why later checks compare key and
 * RecNo separately. The last test builds ADO datasets of its own, because it sets sort and filter
 * underneath the lookup.
 */
#include <gtest/gtest.h>

#include "DataSetFixture.h"
#include "platform/data/Exceptions.h"

namespace {

class DataSetCursor : public ::testing::TestWithParam<DataSetKind> {
protected:
    // GoogleTest builds a new fixture object for each test and parameter, so deletes and Close in
    // one test do not reach the next.
    std::unique_ptr<TDataSet> ds = sampleDataSet(GetParam());
};

TEST_P(DataSetCursor, WalksWithTheVclBofAndEofRules) {
    EXPECT_TRUE(ds->Active());
    EXPECT_EQ(ds->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(ds->RecordCount(), 6);
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_TRUE(ds->Bof());  // after Open, as after First
    EXPECT_FALSE(ds->Eof());

    ds->Prior();  // on the first record: stays, Bof
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 1);
    ds->Next();
    EXPECT_FALSE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 2);
    ds->Prior();
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_FALSE(ds->Bof());  // a successful Prior clears Bof
    // This Prior has nowhere to go from record 1. The failed move sets Bof, whereas arriving on
    // record 1 in the step before did not.
    ds->Prior();
    EXPECT_TRUE(ds->Bof());

    ds->Last();
    EXPECT_TRUE(ds->Eof());
    EXPECT_FALSE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 6);
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 6);
    ds->Prior();
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 5);

    Keys walked;
    // Landing on record 6 by Next must leave Eof false, or the loop would end before reading it.
    // The next call fails to move, sets Eof and ends the walk after six keys. The backward loop
    // depends on Bof in the same way.
    for (ds->First(); !ds->Eof(); ds->Next())
        walked.push_back(key(*ds));
    EXPECT_EQ(walked, (Keys{1, 2, 3, 4, 5, 6}));
    walked.clear();
    for (ds->Last(); !ds->Bof(); ds->Prior())
        walked.push_back(key(*ds));
    EXPECT_EQ(walked, (Keys{6, 5, 4, 3, 2, 1}));
}

TEST_P(DataSetCursor, MoveByAndRecNo) {
    EXPECT_EQ(ds->MoveBy(3), 3);
    EXPECT_EQ(ds->RecNo(), 4);
    // The result is the distance really moved, with its sign: from record 4 a request for 10 gets
    // to record 6 and returns 2. Being cut short also sets Eof, and the later -10 stops at record
    // 1 with -5 and Bof.
    EXPECT_EQ(ds->MoveBy(10), 2);
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->MoveBy(1), 0);
    EXPECT_EQ(ds->MoveBy(-10), -5);
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->MoveBy(0), 0);
    ds->setRecNo(5);
    EXPECT_EQ(key(*ds), 5);
    EXPECT_FALSE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    // Valid numbers run from 1 to RecordCount. A refused number throws and leaves the cursor on
    // record 5.
    EXPECT_THROW(ds->setRecNo(0), EDatabaseError);
    EXPECT_THROW(ds->setRecNo(7), EDatabaseError);
    EXPECT_EQ(ds->RecNo(), 5);
}

TEST_P(DataSetCursor, DeleteGoesToTheFollowingRecordOrTheNewLast) {
    ds->setRecNo(2);
    ds->Delete();
    EXPECT_EQ(key(*ds), 3);
    EXPECT_EQ(ds->RecNo(), 2);
    // Keys 1, 3, 4, 5, 6 remain here. Deleting 6 has no following record, so the cursor falls back
    // to key 5, now record 4, and Eof is false although Last had set it.
    ds->Last();
    ds->Delete();
    EXPECT_EQ(key(*ds), 5);
    EXPECT_EQ(ds->RecNo(), 4);
    EXPECT_FALSE(ds->Eof());
    // Delete always leaves a current record while one remains, so this loop needs no moves. Once
    // empty, both end flags are set and RecNo is -1.
    while (!ds->IsEmpty())
        ds->Delete();
    EXPECT_TRUE(ds->Bof());
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), -1);
    EXPECT_THROW(ds->Delete(), EDatabaseError);
}

// The frame's condition filter: from the last record backwards, delete what fails, step back
// over what passes, until Bof.
TEST_P(DataSetCursor, BackwardFilterPassKeepsExactlyThePassingRecords) {
    for (const Keys &keep : {Keys{2, 3, 5}, Keys{}, Keys{1}, Keys{6}, Keys{1, 2, 3, 4, 5, 6}}) {
        auto fresh = sampleDataSet(GetParam());
        fresh->Last();
        // The counter bounds the loop: if Bof never came, the test would fail on the comparison
        // instead of hanging.
        int guard = 0;
        while (!fresh->Bof() && ++guard < 100) {
            // After a delete the cursor stands on the following record, which has already passed,
            // so it is checked again. Keeping 2, 3, 5: 6 is deleted, 5 passes, 4 is deleted, 5
            // passes a second time, then Prior reaches 3.
            if (std::find(keep.begin(), keep.end(), key(*fresh)) != keep.end())
                fresh->Prior();
            else
                fresh->Delete();
        }
        Keys left;
        for (fresh->First(); !fresh->Eof(); fresh->Next())
            left.push_back(key(*fresh));
        EXPECT_EQ(left, keep);
    }
}

TEST_P(DataSetCursor, LocateByOneOrTwoKeys) {
    struct Case {
        const char *fields;
        Variant values;
        TLocateOptions options;
        int found;  // key of the record found, 0 for none
    };
    // Number, float and text forms of 4 find the same record, so values are compared across types.
    // The options are case-insensitive first, partial key second: "ga" needs only the second to
    // match a prefix, "GA" needs both. Several fields are separated by semicolons, with blanks
    // allowed, and take an array with one value per field.
    const Case cases[] = {
        {"l_ztbh", 4, {}, 4},
        {"l_ztbh", 4.0, {}, 4},
        {"l_ztbh", "4", {}, 4},
        {"L_ZTBH", Variant::array({4}), {}, 4},
        {"vc_name", "alpha", {}, 0},
        {"vc_name", "alpha", {true, false}, 1},
        {"vc_name", "ALPHA", {}, 6},
        {"vc_name", "ga", {false, true}, 4},
        {"vc_name", "GA", {true, true}, 4},
        {"vc_name", Variant::null(), {}, 5},
        {"l_type;vc_name", Variant::array({3, "o'neil"}), {true, false}, 3},
        {"l_type; vc_name", Variant::array({3, "o'neil"}), {}, 0},
        {"l_type;en_amount", Variant::array({7, 10.5}), {}, 6},
        {"d_date", Variant::fromDate(*encodeOleDate({2026, 12, 22})), {}, 3},
        {"d_date", "2026-12-23", {}, 6},
        {"账套名称", "丁", {}, 4},
    };
    for (const Case &c : cases) {
        // Starting on record 2 proves two things: a match on record 1 shows that the search does
        // not begin at the cursor, and a miss must leave the cursor on 2.
        ds->setRecNo(2);
        const bool found = ds->Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, c.found != 0) << c.fields << " " << c.values.describe();
        EXPECT_EQ(key(*ds), c.found ? c.found : 2) << c.fields << " " << c.values.describe();
    }
    // An unknown field, or a value count that differs from the field count, is an error and not a
    // plain miss.
    EXPECT_THROW(ds->Locate("nope", 1, {}), EDatabaseError);
    EXPECT_THROW(ds->Locate("l_type;vc_name", 3, {}), EDatabaseError);
    EXPECT_THROW(ds->Locate("l_type;vc_name", Variant::array({3}), {}), EDatabaseError);
}

TEST_P(DataSetCursor, BookmarksFollowTheRecord) {
    ds->setRecNo(4);
    const std::int64_t mark = ds->Bookmark();
    ds->First();
    ds->setBookmark(mark);
    EXPECT_EQ(key(*ds), 4);
    EXPECT_TRUE(ds->BookmarkValid(mark));
    ds->First();
    ds->setRecNo(4);
    ds->Delete();
    // A bookmark belongs to the record, not to its position: position 4 is occupied again, by key
    // 5, yet the mark is dead.
    EXPECT_FALSE(ds->BookmarkValid(mark));
    EXPECT_EQ(key(*ds), 5);  // BookmarkValid does not move the cursor
    EXPECT_THROW(ds->setBookmark(mark), EDatabaseError);
    ds->Close();
    EXPECT_EQ(ds->Bookmark(), -1);
}

TEST_P(DataSetCursor, ClosedDataSetRefusesToMove) {
    ds->Close();
    // Questions about a closed dataset get empty answers, while moves, Delete and Locate throw.
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_EQ(ds->RecNo(), -1);
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_EQ(ds->FieldCount(), 0);
    EXPECT_THROW(ds->First(), EDatabaseError);
    EXPECT_THROW(ds->Next(), EDatabaseError);
    EXPECT_THROW(ds->Delete(), EDatabaseError);
    EXPECT_THROW(ds->Locate("l_ztbh", 1, {}), EDatabaseError);
}

TEST_P(DataSetCursor, PositionsWhereComeAscendingOrFirstAlone) {
    const std::vector<int> fields = {ds->FieldByName("l_type").Index()};
    // The predicate receives pointers to the cells of the requested fields, so cells[0] is l_type
    // here. The positions returned are one-based, and the last argument set to true stops at the
    // first match.
    const auto typeThree = [](const Variant *const *cells) { return *cells[0] == Variant(3); };
    EXPECT_EQ(ds->PositionsWhere(fields, typeThree, false), (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(ds->PositionsWhere(fields, typeThree, true), (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(ds->PositionsWhere(
                      fields, [](const Variant *const *) { return false; }, false)
                    .empty());
}

// Rows read in their stored order still give the first match in the view's order, whatever
// sort, filter and deletes stand between the two.
TEST(AdoLocate, FindsTheFirstMatchInTheViewsOrder) {
    struct Case {
        const char *sort;
        const char *filter;
        int deleted;  // key of a row deleted first, 0 for none
        const char *field;
        Variant key;
        int expected;  // key of the record found, 0 for none
    };
    // Ignoring case, "alpha" matches rows 1 and 6. Ascending order gives 1 and descending gives 6,
    // but descending with 6 filtered out or deleted gives 1 again. Type 3 is on rows 1 and 3, and
    // the later date puts 3 first under d_date DESC.
    const Case cases[] = {
        {"l_ztbh ASC", "", 0, "vc_name", Variant("alpha"), 1},
        {"l_ztbh DESC", "", 0, "vc_name", Variant("alpha"), 6},
        {"l_ztbh DESC", "l_ztbh<6", 0, "vc_name", Variant("alpha"), 1},
        {"l_ztbh DESC", "", 6, "vc_name", Variant("alpha"), 1},
        {"d_date DESC", "", 0, "l_type", Variant(3), 3},
        {"", "", 1, "en_amount", Variant(10.5), 6},
        {"", "l_type>3", 0, "vc_name", Variant("alpha"), 6},
        {"l_ztbh DESC", "", 0, "vc_name", Variant("delta"), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.sort) + " / " + c.filter + " / " + c.field);
        TADODataSet ds;
        ds.setRecordset(sampleRecordset());
        // The row is deleted before sort and filter are set, so this setup lookup runs over the
        // plain order.
        if (c.deleted) {
            ASSERT_TRUE(ds.Locate("l_ztbh", Variant(c.deleted), {}));
            ds.Delete();
        }
        ds.setSort(c.sort);
        ds.Recordset()->setFilter(c.filter);
        ds.First();
        const bool found = ds.Locate(c.field, c.key, {.caseInsensitive = true});
        EXPECT_EQ(found, c.expected != 0);
        if (found) {
            EXPECT_EQ(ds.FieldByName("l_ztbh").AsInteger(), c.expected);
        }
    }
}

// The generator turns the kind into the test name suffix, which GoogleTest requires to be a valid,
// unique name.
INSTANTIATE_TEST_SUITE_P(BothKinds, DataSetCursor,
                         ::testing::Values(DataSetKind::Ado, DataSetKind::Mem),
                         [](const auto &info) { return kindName(info.param); });

}  // namespace
