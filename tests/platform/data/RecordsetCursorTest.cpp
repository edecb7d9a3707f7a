/*
 * These tests cover the recordset beneath the ADO dataset: its cursor, field access, deletes,
 * clones, row ids and use from a second thread. Clones share rows but each has its own cursor,
 * sort and filter, so a delete through one must be taken up by the others. Positions count from 1
 * within the current view, whereas a row id stays with its row.
 */
#include <gtest/gtest.h>

#include <thread>

#include "RecordsetFixture.h"
#include "platform/data/Exceptions.h"

namespace {

int current(const RecordsetPtr &rs) {
    return static_cast<int>(rs->value(0).toInt());
}

TEST(RecordsetCursor, WalksWithBofAndEof) {
    auto rs = sampleRecordset();
    EXPECT_EQ(rs->AbsolutePosition(), 1);  // a built recordset stands on its first row
    EXPECT_FALSE(rs->BOF());
    rs->MovePrevious();
    EXPECT_TRUE(rs->BOF());
    // Unlike the dataset, the recordset really steps off its rows: position 0 lies before the
    // first, and one MoveNext returns to row 1.
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    rs->MoveNext();
    EXPECT_EQ(current(rs), 1);
    rs->MoveLast();
    EXPECT_EQ(rs->AbsolutePosition(), 6);
    rs->MoveNext();
    EXPECT_TRUE(rs->EOF_());
    rs->MoveNext();  // stays past the end
    EXPECT_TRUE(rs->EOF_());
    rs->MovePrevious();
    EXPECT_EQ(current(rs), 6);

    Keys walked;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext())
        walked.push_back(current(rs));
    EXPECT_EQ(walked, (Keys{1, 2, 3, 4, 5, 6}));

    EXPECT_THROW(rs->setAbsolutePosition(0), EDatabaseError);
    EXPECT_THROW(rs->setAbsolutePosition(7), EDatabaseError);
    // valueAt takes a one-based position but a zero-based field index, so 7 is out of range here
    // while field 0 is valid.
    EXPECT_THROW(rs->valueAt(7, 0), EDatabaseError);
    EXPECT_THROW(rs->value(99), EDatabaseError);
    EXPECT_THROW(rs->value("nope"), EDatabaseError);
}

TEST(RecordsetCursor, EmptyRecordsetIsAtBothEnds) {
    auto rs = Recordset::create({{"a", RsType::Integer}});
    EXPECT_TRUE(rs->BOF());
    EXPECT_TRUE(rs->EOF_());
    EXPECT_EQ(rs->RecordCount(), 0);
    EXPECT_THROW(rs->Delete(), EDatabaseError);
    // Moves on an empty recordset do nothing and do not throw; Delete does, as it needs a current
    // row.
    rs->MoveFirst();
    rs->MoveNext();
    rs->MovePrevious();
    EXPECT_EQ(rs->AbsolutePosition(), 0);
}

TEST(RecordsetCursor, FieldsByNameAndIndex) {
    auto rs = sampleRecordset();
    EXPECT_EQ(rs->fieldCount(), 7);
    EXPECT_EQ(rs->fieldIndex("VC_NAME"), 1);
    EXPECT_EQ(rs->fieldIndex("账套名称"), 6);
    EXPECT_EQ(rs->fieldIndex("nope"), -1);
    EXPECT_EQ(rs->field(3).numericScale, 6);
    EXPECT_TRUE(rs->field(6).hidden);
    EXPECT_THROW(rs->field(7), EDatabaseError);
    // fieldIndex answers -1 for an unknown name; this variant throws and must quote the name.
    try {
        rs->fieldIndexOrThrow("nope");
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_NE(std::string(e.what()).find("\"nope\""), std::string::npos);
    }
    auto short_ = Recordset::create({{"a", RsType::Integer}, {"b", RsType::Text}});
    short_->appendRow({1});  // a missing trailing value is Null
    EXPECT_TRUE(short_->value(1).isNull());
    // Missing trailing values are filled in, but more values than fields are refused.
    EXPECT_THROW(short_->appendRow({1, 2, 3}), EDatabaseError);
}

TEST(RecordsetCursor, DeleteStandsOnTheFollowingRow) {
    auto rs = sampleRecordset();
    rs->setAbsolutePosition(2);
    rs->Delete();
    EXPECT_EQ(current(rs), 3);
    EXPECT_EQ(rs->AbsolutePosition(), 2);
    rs->MoveLast();
    rs->Delete();
    // With no following row the cursor ends up past the end. It does not step back to the new last
    // row, as the dataset's Delete does.
    EXPECT_TRUE(rs->EOF_());
    EXPECT_EQ(rs->RecordCount(), 4);
    EXPECT_EQ(keysInOrder(rs), (Keys{1, 3, 4, 5}));
    EXPECT_THROW(rs->Delete(), EDatabaseError);  // at EOF
}

TEST(RecordsetCursor, ClonesShareRowsAndSeeEachOthersDeletes) {
    auto rs = sampleRecordset();
    // The order becomes 6, 1, 3, 4, 2, 5: equal types keep their stored order, and the row with a
    // Null type comes last.
    rs->setSort("l_type DESC");
    rs->setAbsolutePosition(3);  // l_ztbh 3
    // A clone takes over neither sort nor filter nor position; it starts on the first row of the
    // plain order.
    auto clone = rs->Clone(LockType::ReadOnly);
    EXPECT_EQ(clone->lockType(), LockType::ReadOnly);
    EXPECT_EQ(clone->sort(), "");
    EXPECT_EQ(clone->filter(), "");
    EXPECT_EQ(clone->AbsolutePosition(), 1);
    clone->setFilter("l_type=3");
    EXPECT_EQ(keysInOrder(clone), (Keys{1, 3}));

    clone->MoveLast();  // l_ztbh 3, the original's current row
    clone->Delete();
    EXPECT_TRUE(clone->EOF_());
    EXPECT_EQ(keysInOrder(clone), (Keys{1}));
    EXPECT_EQ(rs->RecordCount(), 5);
    EXPECT_EQ(keysInOrder(rs), (Keys{6, 1, 4, 2, 5}));
    // The original's current row was deleted through the clone. Its view is now 6, 1, 4, 2, 5, so
    // position 3 holds key 4.
    EXPECT_EQ(current(rs), 4);  // the original moved on to the row that followed
    EXPECT_EQ(rs->AbsolutePosition(), 3);

    rs->setAbsolutePosition(2);  // l_ztbh 1
    rs->Delete();
    // Key 1 was the last row passing the clone's filter, so the clone becomes empty although four
    // rows remain.
    EXPECT_EQ(clone->RecordCount(), 0);
    EXPECT_TRUE(clone->BOF());

    auto plain = rs->Clone();
    EXPECT_EQ(keysInOrder(plain), (Keys{2, 4, 5, 6}));
}

// A row deleted before ours through another clone moves our position down by one; a walk by
// nearby positions afterwards must not use the old numbering.
TEST(RecordsetCursor, PositionsFollowDeletesMadeBeforeTheCurrentRow) {
    auto rs = sampleRecordset();
    auto other = rs->Clone();
    rs->setAbsolutePosition(5);
    EXPECT_EQ(rs->AbsolutePosition(), 5);
    other->setAbsolutePosition(1);
    other->Delete();
    // Rows 2 to 6 remain. The cursor keeps its row, key 5, and only the position drops from 5 to
    // 4.
    EXPECT_EQ(current(rs), 5);
    EXPECT_EQ(rs->AbsolutePosition(), 4);
    rs->setAbsolutePosition(3);
    EXPECT_EQ(current(rs), 4);
    rs->MoveNext();
    EXPECT_EQ(rs->AbsolutePosition(), 4);
    other->setAbsolutePosition(2);  // l_ztbh 3, before ours again
    other->Delete();
    // After the second delete the rows are 2, 4, 5, 6, so position 4 is key 6. Counting on from
    // the old numbering would reach the wrong row.
    rs->setAbsolutePosition(4);
    EXPECT_EQ(current(rs), 6);
}

TEST(RecordsetCursor, RowsOutliveTheRecordsetThatBuiltThem) {
    RecordsetPtr clone;
    {
        auto rs = sampleRecordset();
        clone = rs->Clone();
    }
    // The clone shares ownership of the rows, so they survive the recordset that created them.
    EXPECT_EQ(clone->RecordCount(), 6);
    EXPECT_EQ(clone->valueAt(6, 1).toString(), "ALPHA");
}

TEST(RecordsetCursor, RowIdsSurviveSortFilterAndDeletes) {
    auto rs = sampleRecordset();
    rs->setAbsolutePosition(4);
    const std::int64_t id = rs->rowId();
    rs->setSort("vc_name DESC");
    rs->MoveFirst();
    ASSERT_TRUE(rs->moveToRowId(id));
    EXPECT_EQ(current(rs), 4);
    // A row hidden by the filter cannot be moved to, but its id stays good and works again once
    // the filter is cleared. Ids of deleted rows and ids never given out return false and do not
    // throw.
    rs->setFilter("l_type=3");
    EXPECT_FALSE(rs->moveToRowId(id));  // filtered out
    rs->setFilter("");
    ASSERT_TRUE(rs->moveToRowId(id));
    rs->Delete();
    EXPECT_FALSE(rs->moveToRowId(id));
    EXPECT_FALSE(rs->moveToRowId(-1));
    EXPECT_FALSE(rs->moveToRowId(1000));
}

// Deleting every second row walking backwards keeps positions right (the delete-walk shape
// the frame's filter uses), also for a sorted, filtered clone that catches up afterwards.
TEST(RecordsetCursor, BackwardDeleteWalkKeepsPositions) {
    auto rs = Recordset::create({{"k", RsType::Integer}, {"odd", RsType::Integer}});
    const int n = 1001;
    for (int i = 1; i <= n; ++i)
        rs->appendRow({i, i % 2});
    auto sorted = rs->Clone();
    sorted->setFilter("odd=1");
    sorted->setSort("k DESC");
    // Counting both clones here, before the deletes, means they have worked out their views once
    // and must correct them later. Odd keys from 1 to 1001 number 501.
    EXPECT_EQ(sorted->RecordCount(), 501);
    auto few = rs->Clone();
    few->setFilter("k < 5");
    EXPECT_EQ(few->RecordCount(), 4);
    // Going backwards, a delete shifts only rows already visited. Deleting key 999 at position 999
    // brings key 1000 there, and position 997 still holds key 997.
    for (int position = n; position >= 1; position -= 2) {
        rs->setAbsolutePosition(position);
        rs->Delete();
        if (position == n) {
            EXPECT_TRUE(rs->EOF_());
        } else {
            EXPECT_EQ(rs->AbsolutePosition(), position);
            EXPECT_EQ(current(rs) % 2, 0);
        }
    }
    EXPECT_EQ(rs->RecordCount(), 500);
    // Only the even keys are left, so position p must hold 2p, up to 1000 at position 500.
    for (std::int64_t p = 1; p <= 500; ++p)
        ASSERT_EQ(rs->valueAt(p, 0).toInt(), 2 * p);
    EXPECT_EQ(sorted->RecordCount(), 0);
    EXPECT_EQ(few->RecordCount(), 2);
    EXPECT_EQ(keysInOrder(few), (Keys{2, 4}));
}

TEST(RecordsetCursor, BuiltOnOneThreadUsedOnAnother) {
    RecordsetPtr rs;
    std::thread worker([&rs] {
        rs = Recordset::create({{"l_type", RsType::Integer}, {"vc", RsType::Text}});
        for (int i = 0; i < 1000; ++i)
            rs->appendRow({i % 8, std::string(20, static_cast<char>('a' + i % 26))});
        rs->setFilter("l_type=3");
    });
    // Joining first means the two threads never touch the recordset at the same time; what is
    // tested is handing it over, not sharing it.
    worker.join();
    // The filter was set on the worker thread and still applies here: i % 8 is 3 for one row in
    // eight, 125 of 1000.
    EXPECT_EQ(rs->RecordCount(), 125);
    rs->setFilter("");
    rs->setSort("vc DESC");
    EXPECT_EQ(rs->valueAt(1, 1).toString(), std::string(20, 'z'));
}

}  // namespace
