/*
 * Checks sorting by clicks on column titles: the sort text on the ADO dataset, the markers on the
 * titles, the row order and the record that stays current. SortableList binds four unordered rows,
 * and its click calls the frame's title handler directly, so those tests need no shown window; one
 * test sends real mouse clicks instead. The next direction is taken from the markers and not from
 * the dataset's sort text. The last test hands over rows already sorted on another thread.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <thread>

#include "ListFrameFixtures.h"
#include "hostapi/qvLib.h"
#include "listframe/GridSorting.h"
#include "platform/data/ADODataSet.h"
#include "platform/widgets/DBGridEh.h"

namespace {

// Four account sets in an order that no sort keeps: keys 3, 1, 4, 2; names follow the keys.
struct SortableList : BoundFrame {
    TColumnEh *key;
    TColumnEh *name;

    SortableList() : BoundFrame(rowsWithKeys({3, 1, 4, 2})) {
        key = frame.FindColumn("l_ztbh", true);
        name = frame.FindColumn("vc_name", true);
        frame.setSortEnabled(true);
    }

    // Bypasses the grid's mouse handling, so it works whether or not the titles are buttons.
    void click(TColumnEh *column) {
        frame.DBGridEh1TitleBtnClick(frame.DBGridEh1(), column->Index(), column);
    }
    // Walks the whole dataset in its current order and then goes back to the record it started
    // from, so that reading the keys does not change which record is current.
    std::vector<int> keys() {
        std::vector<int> out;
        const std::int64_t at = data->RecNo();
        for (data->First(); !data->Eof(); data->Next())
            out.push_back(static_cast<int>(data->FieldByName("l_ztbh").AsInteger()));
        data->setRecNo(at);
        return out;
    }
};

TEST(TitleSort, SwitchingOnMakesTitlesButtonsAndOffClearsThem) {
    SortableList list;
    TDBGridEh *grid = list.frame.DBGridEh1();
    EXPECT_TRUE(grid->ColumnDefValues().Title().TitleButton());
    EXPECT_TRUE(grid->OnTitleBtnClick.belongsTo(&list.frame));
    list.frame.setSortEnabled(false);
    EXPECT_FALSE(grid->ColumnDefValues().Title().TitleButton());
    EXPECT_FALSE(grid->OnTitleBtnClick.assigned());
}

TEST(TitleSort, ClicksOnOneTitleToggleTheDirection) {
    SortableList list;
    struct Step {
        const char *sort;
        TSortMarkerEh marker;
        std::vector<int> keys;
    };
    // Each click starts from the marker the step before left, so the order of the steps matters.
    const Step steps[] = {{"l_ztbh ASC", smUpEh, {1, 2, 3, 4}},
                          {"l_ztbh DESC", smDownEh, {4, 3, 2, 1}},
                          {"l_ztbh ASC", smUpEh, {1, 2, 3, 4}}};
    for (const Step &step : steps) {
        list.click(list.key);
        EXPECT_EQ(list.data->Sort(), step.sort);
        EXPECT_EQ(list.key->Title().SortMarker(), step.marker);
        EXPECT_EQ(list.name->Title().SortMarker(), smNoneEh);
        EXPECT_EQ(list.keys(), step.keys);
    }
}

TEST(TitleSort, AnotherColumnTakesOverTheDirection) {
    SortableList list;
    list.click(list.key);
    list.click(list.key);  // descending by key
    // The name column has no marker yet, but the down marker on the key column decides, so its
    // first click gives descending.
    list.click(list.name);
    EXPECT_EQ(list.data->Sort(), "vc_name DESC");
    EXPECT_EQ(list.name->Title().SortMarker(), smDownEh);
    EXPECT_EQ(list.key->Title().SortMarker(), smNoneEh);
}

TEST(TitleSort, DirectionComesFromTheMarkersNotTheSortText) {
    SortableList list;
    list.click(list.key);               // ascending, marker up
    list.data->setSort("l_ztbh DESC");  // the host sorts behind the grid's back
    // Had the sort text decided, descending would have flipped to ascending.
    list.click(list.key);
    EXPECT_EQ(list.data->Sort(), "l_ztbh DESC");  // from the up marker: flipped to descending
}

TEST(TitleSort, EveryColumnOfTheFieldGetsTheMarker) {
    SortableList list;
    TColumnEh *twin = list.frame.DBGridEh1()->Columns().Add();
    // Differs from vc_name in case only, so the marker has to match field names without regard to
    // case.
    twin->setFieldName("VC_NAME");
    list.click(list.name);
    EXPECT_EQ(list.name->Title().SortMarker(), smUpEh);
    EXPECT_EQ(twin->Title().SortMarker(), smUpEh);
}

TEST(TitleSort, CurrentRecordStaysCurrent) {
    SortableList list;
    // Key 1 is the lowest: record 1 after the ascending click, record 4 after the descending one.
    list.data->setRecNo(2);  // key 1
    list.click(list.key);
    EXPECT_EQ(list.frame.GetNodeID(), Variant(1));
    list.click(list.key);
    EXPECT_EQ(list.frame.GetNodeID(), Variant(1));
    EXPECT_EQ(list.data->RecNo(), 4);
}

TEST(TitleSort, LeavesWhatItCannotSortAlone) {
    // A column without a field, a closed ADO dataset, the non-ADO kind: no sort, no markers.
    SortableList list;
    TColumnEh *serial = list.frame.FindColumn("_SerialNO", true);
    list.click(serial);
    EXPECT_EQ(list.data->Sort(), "");

    list.data->Close();
    SortGridByField(list.frame.DBGridEh1(), "l_ztbh");
    EXPECT_EQ(list.key->Title().SortMarker(), smNoneEh);

    TMemDataSet memory;
    memory.setFields({{"l_ztbh", ftInteger}});
    memory.appendRow({Variant(2)});
    memory.appendRow({Variant(1)});
    memory.Open();
    list.frame.dsData()->setDataSet(&memory);
    list.click(list.key);
    EXPECT_EQ(list.key->Title().SortMarker(), smNoneEh);
    memory.First();
    // The natural order is 2, 1; an ascending sort would have put 1 first.
    EXPECT_EQ(memory.FieldByName("l_ztbh").AsInteger(), 2);
    // No field name, then no grid at all: both calls just have to return.
    SortGridByField(list.frame.DBGridEh1(), "");
    SortGridByField(nullptr, "l_ztbh");
}

TEST(TitleSort, SerialNumbersSwitchTheTitleButtonsOff) {
    SortableList list;
    // SortEnabled stays true while the click handler is taken off. Setting it to true again
    // changes nothing, so only off and then on brings the handler back.
    list.frame.setbShowSerialNO(true);
    EXPECT_TRUE(list.frame.SortEnabled());
    EXPECT_FALSE(list.frame.DBGridEh1()->OnTitleBtnClick.assigned());
    list.frame.setSortEnabled(true);  // no change: still off
    EXPECT_FALSE(list.frame.DBGridEh1()->OnTitleBtnClick.assigned());
    list.frame.setSortEnabled(false);
    list.frame.setSortEnabled(true);
    EXPECT_TRUE(list.frame.DBGridEh1()->OnTitleBtnClick.assigned());
}

TEST(TitleSort, AClickOnAShownTitleSortsAndReleasesTheMouse) {
    SortableList list;
    list.frame.resize(400, 200);
    list.frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list.frame));
    TDBGridEh *grid = list.frame.DBGridEh1();
    const QRect title = grid->CellRect(grid->DataColToGridCol(list.name->Index()), 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->viewport()->mapFrom(grid, title.center()));
    EXPECT_EQ(list.data->Sort(), "vc_name ASC");
    // A grab left over would send later mouse input to the grid.
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->viewport()->mapFrom(grid, title.center()));
    EXPECT_EQ(list.data->Sort(), "vc_name DESC");
    list.frame.grab().save(QDir(QCoreApplication::applicationDirPath())
                               .absoluteFilePath("../listframe_sorted_descending.png"));
}

}  // namespace

// A reload whose rows the loader sorted on its worker with ReloadSort: the order a sort here
// would give (Chinese collation, equal names in their natural order), the current record and
// the selection kept, nothing left to sort at the hand-over.
TEST(TitleSort, AReloadSortedOnAWorkerKeepsTheOrderAndThePlace) {
    const auto named = [](const std::vector<std::pair<int, const char *>> &rows) {
        auto rs = Recordset::create({{"l_ztbh", RsType::Integer}, {"vc_name", RsType::Text}});
        for (const auto &[key, name] : rows)
            rs->appendRow({Variant(key), Variant(name)});
        return rs;
    };
    const std::vector<std::pair<int, const char *>> before = {
        {1, "张伟"}, {2, "李娜"}, {3, "王芳"}, {4, "阿强"}, {5, "李娜"}, {6, "欧阳明"}};
    std::vector<std::pair<int, const char *>> after = before;
    after.emplace_back(7, "白雪");

    TBaseListFrame frame;
    frame.setLookField("l_ztbh");
    TADODataSet data;
    // The handler moves this away, so it must be filled anew before each RefreshData.
    RecordsetPtr arrived = named(before);
    frame.setOnRefresh({&frame, [&](TDataSet *&ds) {
                            data.setRecordset(std::move(arrived));
                            ds = &data;
                        }});
    frame.RefreshData();
    TColumnEh *name = frame.FindColumn("vc_name", true);
    frame.setSortEnabled(true);
    frame.setMultiSelect(true);
    const auto keys = [&] {
        std::vector<int> out;
        const std::int64_t at = data.RecNo();
        for (data.First(); !data.Eof(); data.Next())
            out.push_back(static_cast<int>(data.FieldByName("l_ztbh").AsInteger()));
        data.setRecNo(at);
        return out;
    };
    // The sort text is read on this thread before the worker starts, and join ends the worker
    // before the rows reach the dataset, so no two threads use them at once.
    const auto reloadSortedAside = [&] {
        RecordsetPtr rows = named(after);
        const std::string sort = frame.ReloadSort();
        std::thread([&] { rows->setSort(sort); }).join();
        arrived = rows;
        frame.RefreshData();
        EXPECT_EQ(data.Recordset(), rows);
    };

    struct Case {
        const char *sort;
        std::vector<int> keys;
    };
    // Keys 2 and 5 share a name and stay in that order in both directions, so descending is not
    // simply ascending reversed. Key 7 comes only with the reload.
    const Case cases[] = {{"vc_name ASC", {4, 7, 2, 5, 6, 3, 1}},
                          {"vc_name DESC", {1, 3, 6, 2, 5, 7, 4}}};
    for (const Case &c : cases) {
        // Back to six rows. The first round starts unsorted and its click gives ascending; the
        // second starts from that ascending sort and its click gives descending, so the cases
        // cannot change places.
        arrived = named(before);
        frame.RefreshData();
        // The reload keeps the sort; a click turns it.
        frame.DBGridEh1TitleBtnClick(frame.DBGridEh1(), name->Index(), name);
        ASSERT_EQ(frame.ReloadSort(), c.sort);
        ASSERT_TRUE(data.Locate("l_ztbh", Variant(3), {}));
        auto *selection = const_cast<TVariantList *>(frame.SelectedNodes());
        selection->Clear();
        // Neither selected key is the current key 3, so the selection and the current record are
        // checked apart.
        selection->Add(Variant(6));
        selection->Add(Variant(1));

        reloadSortedAside();
        EXPECT_EQ(data.Sort(), c.sort);
        EXPECT_EQ(keys(), c.keys);
        EXPECT_EQ(frame.GetNodeID(), Variant(3));
        // The new key 7 must not slip into the selection.
        EXPECT_EQ(frame.SelectedNodes()->Count(), 2);
        EXPECT_GE(frame.SelectedNodes()->IndexOf(Variant(6)), 0);
        EXPECT_GE(frame.SelectedNodes()->IndexOf(Variant(1)), 0);
    }
}
