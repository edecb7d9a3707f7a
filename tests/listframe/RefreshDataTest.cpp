/*
 * Exercises RefreshData of a list frame: which dataset ends up bound, which record is current
 * afterwards, and what is restored when the refresh returns or throws. The frame passes its
 * current dataset pointer by reference to the OnRefresh handler, which requeries it or puts
 * another in its place; the frame then binds the result and looks for a record by the LookField
 * key. Owner supplies a handler that reloads one dataset from a key list the test edits between
 * two refreshes. The later cases check where the keys are read from.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>

#include "ListFrameFixtures.h"
#include "platform/data/Exceptions.h"

namespace {

// An owner whose OnRefresh requeries its own dataset from the rows it is told to serve.
struct Owner {
    TBaseListFrame frame;
    TADODataSet data;
    std::vector<int> keys;
    int refreshes = 0;
    // Recorded inside the handler, because the frame has put both back by the time RefreshData
    // returns.
    bool controlsDisabledDuringRefresh = false;
    bool waitCursorDuringRefresh = false;

    explicit Owner(std::vector<int> initialKeys) : keys(std::move(initialKeys)) {
        frame.setLookField("l_ztbh");
        // The handler captures this, so an Owner must stay where it was built; a copy or move
        // would leave the handler on the old object.
        frame.setOnRefresh({this, [this](TDataSet *&ds) {
                                ++refreshes;
                                controlsDisabledDuringRefresh = data.ControlsDisabled();
                                const QCursor *cursor = QGuiApplication::overrideCursor();
                                waitCursorDuringRefresh =
                                    cursor && cursor->shape() == Qt::WaitCursor;
                                data.setRecordset(rowsWithKeys(keys));
                                ds = &data;
                            }});
    }
    Variant currentKey() const { return frame.GetNodeID(); }
};

TEST(RefreshData, WithoutOnRefreshChangesNothing) {
    BoundFrame f(accountRows(3));
    f.data->setRecNo(2);
    f.frame.RefreshData(Variant(3));
    EXPECT_EQ(f.data->RecNo(), 2);
    EXPECT_EQ(f.frame.dsData()->DataSet(), f.data.get());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(RefreshData, FirstRefreshBindsAndRestoresControlsAndCursor) {
    Owner owner({1, 2, 3});
    owner.frame.RefreshData();
    EXPECT_EQ(owner.frame.dsData()->DataSet(), &owner.data);
    EXPECT_TRUE(owner.waitCursorDuringRefresh);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(owner.data.ControlsDisabled());

    // Only now is data bound before the handler runs, so only the second refresh can show that the
    // frame disables its controls around the event.
    owner.frame.RefreshData();
    EXPECT_TRUE(owner.controlsDisabledDuringRefresh);
    EXPECT_FALSE(owner.data.ControlsDisabled());
}

TEST(RefreshData, PlainRefreshKeepsTheCurrentRecord) {
    Owner owner({10, 20, 30, 40});
    owner.frame.RefreshData();
    owner.data.setRecNo(3);
    owner.keys = {5, 10, 20, 30, 40};  // a new row in front moves the record down
    owner.frame.RefreshData();
    // Key 30 was record 3 and is now record 4, so the frame has followed the key and not the
    // position.
    EXPECT_EQ(owner.currentKey(), Variant(30));
    EXPECT_EQ(owner.data.RecNo(), 4);
}

TEST(RefreshData, PlainRefreshOfAVanishedRecordHasNoFallback) {
    Owner owner({10, 20, 30, 40});
    owner.frame.RefreshData();
    owner.data.setRecNo(3);
    // Key 30 is gone, and without a node id the old position 3 is not tried, although a record 3
    // (key 40) exists.
    owner.keys = {10, 20, 40};
    owner.frame.RefreshData();
    EXPECT_EQ(owner.data.RecNo(), 1);  // where the requery left it
}

TEST(RefreshData, ANodeIdBecomesCurrent) {
    Owner owner({10, 20, 30, 40});
    owner.frame.RefreshData();
    owner.frame.RefreshData(Variant(40));
    EXPECT_EQ(owner.data.RecNo(), 4);
}

// When an explicit node id is no longer found, the frame goes back to the record number it had
// before the event, limited to the new row count: record 4 of a list now three rows long becomes
// 3.
TEST(RefreshData, DeletedNodeFallsBackToTheRecordNumber) {
    struct Case {
        const char *name;
        int currentRecNo;
        int deletedKey;
        std::vector<int> after;
        std::int64_t expectedRecNo;
    };
    // In each case the current record is the deleted one. Deleting key 20 at record 2 leaves
    // record 2 on key 30; an empty list has no record to go to and reports -1.
    const Case cases[] = {
        {"same position", 2, 20, {10, 30, 40}, 2},
        {"list got shorter", 4, 40, {10, 20, 30}, 3},
        {"list emptied", 1, 10, {}, -1},
    };
    for (const Case &c : cases) {
        Owner owner({10, 20, 30, 40});
        owner.frame.RefreshData();
        owner.data.setRecNo(c.currentRecNo);
        owner.keys = c.after;
        owner.frame.RefreshData(Variant(c.deletedKey));
        EXPECT_EQ(owner.data.RecNo(), c.expectedRecNo) << c.name;
    }
}

TEST(RefreshData, FirstRefreshWithoutLookFieldTakesTheFirstFieldAndStaysPut) {
    Owner owner({10, 20, 30});
    owner.frame.setLookField("");
    owner.frame.setOnRefresh({&owner, [&owner](TDataSet *&ds) {
                                  owner.data.setRecordset(rowsWithKeys(owner.keys));
                                  owner.data.setRecNo(3);
                                  ds = &owner.data;
                              }});
    // Key 10 is record 1, yet record 3 stays: the id is not looked up on a first refresh that has
    // to pick the key field itself.
    owner.frame.RefreshData(Variant(10));
    EXPECT_EQ(owner.frame.LookField(), "l_ztbh");
    EXPECT_EQ(owner.data.RecNo(), 3);
}

TEST(RefreshData, ReplacedDatasetTakesTheRememberedSort) {
    TBaseListFrame frame;
    frame.setLookField("l_ztbh");
    frame.setSortEnabled(true);
    auto first = adoDataSet(accountRows(4));
    // Sorted descending, so the remembered record is key 4, the first of four rows; in the new six
    // rows it comes third.
    first->setSort("l_ztbh DESC");
    first->First();  // key 4
    frame.dsData()->setDataSet(first.get());
    auto second = adoDataSet(accountRows(6));
    frame.setOnRefresh({&frame, [&](TDataSet *&ds) { ds = second.get(); }});

    frame.RefreshData();
    EXPECT_EQ(frame.dsData()->DataSet(), second.get());
    EXPECT_EQ(second->Sort(), "l_ztbh DESC");
    EXPECT_EQ(frame.GetNodeID(), Variant(4));  // the record current before, found again
    second->First();
    EXPECT_EQ(frame.GetNodeID(), Variant(6));
    // The controls of the old dataset must be enabled again too, although another dataset is bound
    // by now.
    EXPECT_FALSE(first->ControlsDisabled());
}

TEST(RefreshData, SortIsNotCarriedWhileSortingIsOff) {
    Owner owner({1, 2, 3});
    owner.frame.RefreshData();
    owner.data.setSort("l_ztbh DESC");
    owner.frame.RefreshData();  // the requery brings a fresh recordset in natural order
    EXPECT_EQ(owner.data.Sort(), "");
}

TEST(RefreshData, ReplacingWithANonAdoDatasetDropsTheSort) {
    TBaseListFrame frame;
    frame.setLookField("l_ztbh");
    frame.setSortEnabled(true);
    auto ado = adoDataSet(accountRows(2));
    ado->setSort("l_ztbh DESC");
    frame.dsData()->setDataSet(ado.get());
    TMemDataSet mem;
    mem.setFields({{"l_ztbh", ftInteger}});
    mem.appendRow({Variant(7)});
    frame.setOnRefresh({&frame, [&](TDataSet *&ds) {
                            mem.Open();
                            ds = &mem;
                        }});
    frame.RefreshData();
    EXPECT_EQ(frame.dsData()->DataSet(), &mem);
    EXPECT_EQ(frame.GetNodeID(), Variant(7));
}

TEST(RefreshData, OwnerMayFreeTheDatasetItReplaces) {
    TBaseListFrame frame;
    frame.setLookField("l_ztbh");
    // A raw pointer, since the handler below deletes the object; a smart pointer would delete it a
    // second time.
    auto *old = new TADODataSet;
    old->setRecordset(accountRows(3));
    frame.dsData()->setDataSet(old);
    auto fresh = adoDataSet(accountRows(5));
    frame.setOnRefresh({&frame, [&](TDataSet *&ds) {
                            // On entry ds still points to the bound dataset. Once it is deleted
                            // here, the frame may no longer touch it, not even to enable its
                            // controls.
                            delete ds;
                            ds = fresh.get();
                        }});
    frame.RefreshData();
    EXPECT_EQ(frame.dsData()->DataSet(), fresh.get());
}

TEST(RefreshData, ErrorsPropagateAfterTheRestore) {
    struct Case {
        const char *name;
        const char *lookField;
        bool eventThrows;
    };
    // The dataset is bound beforehand, so a wrong key field shows up before the event; in the
    // second case the key is fine and the exception comes from the handler.
    const Case cases[] = {
        {"unknown key field", "l_nope", false},
        {"event fails", "l_ztbh", true},
    };
    for (const Case &c : cases) {
        BoundFrame f(accountRows(3), c.lookField);
        bool ran = false;
        f.frame.setOnRefresh({&f, [&](TDataSet *&) {
                                  ran = true;
                                  if (c.eventThrows)
                                      throw EDatabaseError("查询失败");
                              }});
        EXPECT_THROW(f.frame.RefreshData(), EDatabaseError) << c.name;
        EXPECT_FALSE(f.data->ControlsDisabled()) << c.name;
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.name;
        EXPECT_EQ(ran, c.eventThrows) << c.name;  // an unknown key fails before the event
    }
}

// Nothing is bound at the start, so the wrong field is noticed only once the handler's dataset is
// bound. The binding is not rolled back.
TEST(RefreshData, UnknownKeyFieldOfANewDatasetFailsAfterBinding) {
    TBaseListFrame frame;
    frame.setLookField("l_nope");
    auto data = adoDataSet(accountRows(3));
    frame.setOnRefresh({&frame, [&](TDataSet *&ds) { ds = data.get(); }});
    EXPECT_THROW(frame.RefreshData(), EDatabaseError);
    EXPECT_EQ(frame.dsData()->DataSet(), data.get());  // the state reached stays
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// Keys read from a clone of the recordset: BCD keys with more than four decimals (the dataset's
// BCD field would cut them) and hidden key columns.
RecordsetPtr ratedRows(int scale, bool hiddenKey = false) {
    // The scale applies only to n_rate and hiddenKey only to l_code, so the two reasons for
    // reading keys from the clone can be set apart.
    auto rs = Recordset::create({{"n_rate", RsType::Numeric, 18, scale, false},
                                 {"l_code", RsType::Integer, 0, 0, hiddenKey},
                                 {"vc_name", RsType::Text}});
    rs->appendRow({Variant(0.123456), Variant(3), Variant("c")});
    rs->appendRow({Variant(0.654321), Variant(1), Variant("a")});
    rs->appendRow({Variant(0.5), Variant(2), Variant("b")});
    return rs;
}

TEST(RefreshData, DecidesWhereKeysAreRead) {
    struct Case {
        const char *name;
        int scale;
        bool hiddenKey;
        const char *lookField;
        bool expected;
    };
    // Only the fields named in LookField count: l_code stays a plain key although n_rate beside it
    // has six decimals, and one hidden field in a list of two is enough. Without a LookField the
    // first field, n_rate, decides.
    const Case cases[] = {
        {"BCD with 6 decimals", 6, false, "n_rate", true},
        {"BCD with 4 decimals", 4, false, "n_rate", false},
        {"hidden key column", 4, true, "vc_name;l_code", true},
        {"plain keys", 6, false, "l_code", false},
        {"empty LookField, BCD first", 6, false, "", true},
    };
    for (const Case &c : cases) {
        TBaseListFrame frame;
        frame.setLookField(c.lookField);
        auto data = adoDataSet(ratedRows(c.scale, c.hiddenKey));
        frame.setOnRefresh({&frame, [&](TDataSet *&ds) { ds = data.get(); }});
        frame.RefreshData();
        EXPECT_EQ(frame.KeysFromRecordset(), c.expected) << c.name;
    }

    // A non-ADO dataset never reads from a recordset.
    TBaseListFrame frame;
    frame.setLookField("k");
    TMemDataSet mem;
    mem.setFields({{"k", ftBCD, 18, 6}});
    mem.appendRow({Variant(1.5)});
    mem.Open();
    frame.setOnRefresh({&frame, [&](TDataSet *&ds) { ds = &mem; }});
    frame.RefreshData();
    EXPECT_FALSE(frame.KeysFromRecordset());
}

TEST(RefreshData, CloneKeysFollowFilterAndSort) {
    TBaseListFrame frame;
    frame.setLookField("n_rate");
    auto data = adoDataSet(ratedRows(6));
    frame.setSortEnabled(true);
    frame.setOnRefresh({&frame, [&](TDataSet *&ds) { ds = data.get(); }});
    frame.RefreshData();
    ASSERT_TRUE(frame.KeysFromRecordset());

    data->setFilter("l_code > 1");  // rows 0.123456 (3) and 0.5 (2)
    data->setSort("vc_name ASC");   // b (0.5), c (0.123456)
    // Unfiltered and unsorted, record 1 is 0.123456 and record 2 is 0.654321, so a clone that
    // missed the filter or the sort would give wrong keys here.
    data->setRecNo(2);
    EXPECT_EQ(frame.GetNodeID(), Variant(0.123456));
    data->setRecNo(1);
    EXPECT_EQ(frame.GetNodeID(), Variant(0.5));

    // A refresh then finds the record by that key.
    frame.RefreshData();
    EXPECT_EQ(data->RecNo(), 1);
    EXPECT_EQ(data->FieldByName("vc_name").AsString(), "b");
}

}  // namespace
