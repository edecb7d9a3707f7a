/*
 * Exercises multi-selection in TBaseListFrame: which keys a press, a title click, a reload or a
 * change of the setting puts into the selection or takes out of it, and how selected rows are
 * painted. SelectionFrame sends mouse events through the grid, ReloadingOwner serves a new dataset
 * on each refresh, and the remaining tests plant entries or call the frame's handlers directly.
 * The results are read from the ordered entry list, the range anchor and the dataset's position
 * and control state. Tests on the MultiSelection fixture run once for each dataset kind.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include "ListFrameFixtures.h"
#include "hostapi/qvLib.h"
#include "listframe/GridColors.h"
#include "platform/data/Exceptions.h"
#include "platform/widgets/ButtonControlPaint.h"
#include "platform/widgets/DBGridEh.h"

namespace {

// SelectedNodes is null while multi-selection is off, and the loop condition turns that into an
// empty result. A test that must tell "off" from "nothing selected" therefore has to look at
// SelectedNodes itself.
std::vector<int> selectedKeys(const TBaseListFrame &frame) {
    std::vector<int> keys;
    const TVariantList *list = frame.SelectedNodes();
    for (int i = 0; list && i < list->Count(); ++i)
        keys.push_back(static_cast<int>(list->Get(i).toInt()));
    return keys;
}

using Keys = std::vector<int>;

// A shown frame with multi-selection switched on before its dataset is bound, so the
// selection starts empty; presses go through the grid as a user's do.
struct SelectionFrame {
    TBaseListFrame frame;
    std::unique_ptr<TDataSet> data;
    std::vector<Variant> asked;  // what OnCanSelect was asked, in order
    // Keys the handler refuses. The list is read at each call, so a test can fill it after
    // construction and before the first press.
    std::vector<int> refused;

    SelectionFrame(Kind kind, const Keys &keys) : data(makeDataSet(kind, keys)) {
        frame.setLookField("l_ztbh");
        frame.FindColumn("l_ztbh", true);
        frame.FindColumn("vc_name", true);
        frame.setMultiSelect(true);
        // The handler only ever lowers the flag. For a key that is not in refused, the value the
        // frame passed in stands.
        frame.setOnCanSelect({this, [this](const Variant &id, bool &can) {
                                  asked.push_back(id);
                                  for (int key : refused)
                                      if (id == Variant(key))
                                          can = false;
                              }});
        frame.dsData()->setDataSet(data.get());
        frame.resize(500, 400);
        // The presses need a grid that is laid out, because press() takes the position of a cell
        // from CellRect and insists that it is not empty.
        frame.show();
    }

    TDBGridEh *grid() { return frame.DBGridEh1(); }

    // Presses on the row showing record `recNo`, in the column showing `field`.
    void press(int recNo, std::string_view field, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = {}) {
        TColumnEh *column = frame.FindColumn(field, false);
        ASSERT_NE(column, nullptr);
        // Grid columns count the indicator as column 0, so a data column index has to be converted
        // before it is used with CellRect.
        const int gridCol = grid()->DataColToGridCol(column->Index());
        // Row 0 holds the titles, so the first record on view is row 1. With TopRecNo at 1, record
        // 3 gives 3 - 1 + 1 = row 3.
        const int gridRow = static_cast<int>(recNo - grid()->TopRecNo()) + 1;
        const QRect cell = grid()->CellRect(gridCol, gridRow);
        // A record scrolled out of view has no cell to press. A fatal assertion leaves only this
        // helper; the calling test goes on and is still marked as failed.
        ASSERT_FALSE(cell.isEmpty());
        // CellRect answers in grid coordinates while the event goes to the viewport, hence the
        // mapping.
        QTest::mouseClick(grid()->viewport(), button, modifiers,
                          grid()->viewport()->mapFrom(grid(), cell.center()));
    }
    // Goes through a data column on purpose: a press in the _Select column follows other rules.
    void click(int recNo, Qt::KeyboardModifiers modifiers = {}) {
        press(recNo, "vc_name", Qt::LeftButton, modifiers);
    }
};

class MultiSelection : public ::testing::TestWithParam<Kind> {};

// Switching on has to start from the current record, insert the column and take over two grid
// events, and switching off has to undo each of these.
TEST_P(MultiSelection, SwitchingOnSelectsTheCurrentRecordAndPlacesTheColumn) {
    TBaseListFrame frame;
    auto data = makeDataSet(GetParam(), {1, 2, 3});
    frame.setLookField("l_ztbh");
    frame.FindColumn("vc_name", true);
    frame.dsData()->setDataSet(data.get());
    data->setRecNo(2);
    frame.setbShowSerialNO(true);
    // Taken with the serial-number column already in place, so the later comparison counts the
    // selection column alone.
    const int frozen = frame.DBGridEh1()->FrozenCols();

    frame.setMultiSelect(true);
    EXPECT_TRUE(frame.MultiSelect());
    EXPECT_EQ(selectedKeys(frame), Keys{2});
    const TColumnEh *select = frame.FindColumn("_Select", false);
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->Index(), 1);  // right after the serial numbers
    EXPECT_EQ(select->Width(), 30);
    EXPECT_EQ(select->Title().Caption(), QStringLiteral("选择"));
    EXPECT_TRUE(select->Checkboxes());
    EXPECT_EQ(frame.DBGridEh1()->FrozenCols(), frozen + 1);
    EXPECT_TRUE(frame.DBGridEh1()->OnMouseDown.belongsTo(&frame));
    EXPECT_TRUE(frame.DBGridEh1()->OnTitleClick.belongsTo(&frame));

    // The list itself goes away here, so SelectedNodes becomes null and not merely empty.
    frame.setMultiSelect(false);
    EXPECT_FALSE(frame.MultiSelect());
    EXPECT_EQ(frame.SelectedNodes(), nullptr);
    EXPECT_EQ(frame.FindColumn("_Select", false), nullptr);
    EXPECT_EQ(frame.DBGridEh1()->FrozenCols(), frozen);
    EXPECT_FALSE(frame.DBGridEh1()->OnMouseDown.assigned());

    // Without an open dataset there is no current record to start from, so switching on gives an
    // empty list.
    data->Close();
    frame.setMultiSelect(true);
    EXPECT_EQ(selectedKeys(frame), Keys{});
}

TEST(MultiSelectionHooks, SwitchingOffLeavesAHostsOwnHandlers) {
    TBaseListFrame frame;
    frame.setMultiSelect(true);
    int hostPresses = 0;
    // Replaces the handler the frame installed. Only a hook that still belongs to the frame may be
    // removed at switch-off: the press handler now belongs to the host and stays, while the title
    // handler is still the frame's and is cleared.
    frame.DBGridEh1()->OnMouseDown = {
        &hostPresses, [&](TDBGridEh *, TMouseButton, TShiftState, int, int) { ++hostPresses; }};
    frame.setMultiSelect(false);
    EXPECT_TRUE(frame.DBGridEh1()->OnMouseDown.belongsTo(&hostPresses));
    EXPECT_FALSE(frame.DBGridEh1()->OnTitleClick.assigned());
}

TEST_P(MultiSelection, MousePresses) {
    constexpr auto ctrl = Qt::ControlModifier;
    constexpr auto shift = Qt::ShiftModifier;
    constexpr auto alt = Qt::AltModifier;
    struct Press {
        int recNo;
        Qt::KeyboardModifiers modifiers;
        const char *field = "vc_name";
        Qt::MouseButton button = Qt::LeftButton;
    };
    struct Case {
        const char *name;
        std::vector<Press> presses;
        Keys selected;
        // The RecNo that a later shift+click extends from, or -1 when there is none. It is a
        // record number, not a key; the two agree here because the keys are 1 to 9 in order.
        int anchor;
        // When set, a plain click toggles its row and keeps the others, instead of selecting that
        // row alone.
        bool multiSelectEx = false;
        Keys refused = {};
    };
    // A shift+click replaces the selection with the range between anchor and press, and leaves the
    // anchor alone: after a click on 5, shift+2 gives 2 to 5, and shift+8 then gives 5 to 8, not 2
    // to 8. A ctrl+click moves the anchor even when the record is refused. A right press clears
    // the anchor wherever in the row it lands, but toggles only on the check box.
    const Case cases[] = {
        {"plain click selects only that row", {{2, {}}, {4, {}}}, {4}, 4},
        {"plain click with MultiSelectEx adds and removes",
         {{2, {}}, {4, {}}, {2, {}}},
         {4},
         2,
         true},
        {"ctrl+click toggles and moves the anchor", {{2, ctrl}, {4, ctrl}, {2, ctrl}}, {4}, 2},
        {"ctrl+alt+click is a plain click", {{2, ctrl}, {4, ctrl | alt}}, {4}, 4},
        {"first shift+click only sets the anchor", {{3, shift}}, {}, 3},
        {"shift+click selects the range in grid order", {{5, {}}, {2, shift}}, {2, 3, 4, 5}, 5},
        {"a further shift+click extends from the same anchor",
         {{5, {}}, {2, shift}, {8, shift}},
         {5, 6, 7, 8},
         5},
        {"ctrl+shift+click selects a range", {{3, {}}, {5, ctrl | shift}}, {3, 4, 5}, 3},
        {"a range skips refused records", {{1, {}}, {4, shift}}, {1, 2, 4}, 1, false, {3}},
        {"a refused record is not toggled", {{3, ctrl}}, {}, 3, false, {3}},
        {"right press on the check box toggles", {{3, {}, "_Select", Qt::RightButton}}, {3}, -1},
        {"right press elsewhere only clears the anchor",
         {{3, {}}, {5, {}, "vc_name", Qt::RightButton}},
         {3},
         -1},
        {"left press on the check box toggles, anchor unchanged",
         {{2, {}}, {4, {}, "_Select"}},
         {2, 4},
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because both the selection and the anchor would otherwise
        // carry over into the next one.
        SelectionFrame f(GetParam(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
        f.frame.setMultiSelectEx(c.multiSelectEx);
        f.refused = c.refused;
        for (const Press &p : c.presses)
            f.press(p.recNo, p.field, p.button, p.modifiers);
        EXPECT_EQ(selectedKeys(f.frame), c.selected);
        EXPECT_EQ(f.frame.RangeAnchor(), c.anchor);
        // Selecting a range must not leave the dataset with its controls disabled, or the grid
        // would stop following it.
        EXPECT_FALSE(f.data->ControlsDisabled());
    }
}

TEST_P(MultiSelection, PressesOutsideTheDataCellsChangeNothing) {
    SelectionFrame f(GetParam(), {1, 2, 3});
    // Gives the test a selection and an anchor that a wrongly handled press would visibly change.
    f.click(2);
    // The indicator column, the title row and a closed dataset.
    const QRect indicator = f.grid()->CellRect(0, 2);
    QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {},
                      f.grid()->viewport()->mapFrom(f.grid(), indicator.center()));
    const QRect title = f.grid()->CellRect(f.grid()->DataColToGridCol(1), 0);
    // Ctrl is held so that a title press mistaken for a data press would toggle a record and show
    // up in the selection.
    QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      f.grid()->viewport()->mapFrom(f.grid(), title.center()));
    EXPECT_EQ(selectedKeys(f.frame), Keys{2});
    EXPECT_EQ(f.frame.RangeAnchor(), 2);
    // Calls the handler directly with a point beyond the 500 by 400 frame, where no cell lies and
    // no event from the grid would arrive.
    f.frame.DBGridEh1MouseDown(f.grid(), mbLeft, {ssLeft}, 1000, 1000);
    EXPECT_EQ(selectedKeys(f.frame), Keys{2});
}

// The title of the selection column works as a switch: with anything selected it clears the list,
// and with nothing selected it takes each record the handler allows. For keys 4, 2, 7, 1 with 7
// refused that gives 4, 2, 1 in dataset order.
TEST_P(MultiSelection, SelectTitleSelectsNoneThenAll) {
    SelectionFrame f(GetParam(), {4, 2, 7, 1});
    f.refused = {7};
    f.click(2);
    f.frame.DBGridEh1TitleClick(f.frame.FindColumn("_Select", false));
    EXPECT_EQ(selectedKeys(f.frame), Keys{});
    // Clearing drops the anchor too, so a following shift+click cannot extend from a row that is
    // no longer selected.
    EXPECT_EQ(f.frame.RangeAnchor(), -1);
    f.frame.DBGridEh1TitleClick(f.frame.FindColumn("_Select", false));
    EXPECT_EQ(selectedKeys(f.frame), (Keys{4, 2, 1}));
    EXPECT_EQ(f.data->RecNo(), 2);  // the grid stays where it was
    EXPECT_FALSE(f.data->ControlsDisabled());
    // Another column's title leaves the selection alone.
    f.frame.DBGridEh1TitleClick(f.frame.FindColumn("vc_name", false));
    EXPECT_EQ(selectedKeys(f.frame), (Keys{4, 2, 1}));
}

// The selection starts empty, so the title click walks the records to select them all and is cut
// short at key 2. The exception must reach the caller, but only after the dataset is back on
// record 3 with its controls enabled.
TEST_P(MultiSelection, ANonAdoWalkReturnsToItsRecordWhenTheHandlerFails) {
    SelectionFrame f(GetParam(), {1, 2, 3, 4});
    f.data->setRecNo(3);
    f.frame.setOnCanSelect({&f, [](const Variant &id, bool &) {
                                if (id == Variant(2))
                                    throw EDatabaseError("拒绝");
                            }});
    EXPECT_THROW(f.frame.DBGridEh1TitleClick(f.frame.FindColumn("_Select", false)), EDatabaseError);
    EXPECT_EQ(f.data->RecNo(), 3);
    EXPECT_FALSE(f.data->ControlsDisabled());
}

INSTANTIATE_TEST_SUITE_P(BothKinds, MultiSelection, ::testing::Values(Kind::Ado, Kind::Mem),
                         [](const auto &info) { return info.param == Kind::Ado ? "Ado" : "Mem"; });

TEST(MultiSelectionAdo, SelectAllFollowsTheFilterAndARangeTheSort) {
    SelectionFrame f(Kind::Ado, {1, 2, 3, 4, 5, 6});
    // The cast relies on makeDataSet building a TADODataSet for Kind::Ado; Filter and Sort are set
    // through that type.
    auto *ado = static_cast<TADODataSet *>(f.data.get());
    ado->setFilter("l_ztbh <> 3");
    ado->setSort("l_ztbh DESC");  // grid rows: 6 5 4 2 1
    f.frame.DBGridEh1TitleClick(f.frame.FindColumn("_Select", false));
    // The walk reads the recordset's own order, not the grid's sort.
    EXPECT_EQ(selectedKeys(f.frame), (Keys{1, 2, 4, 5, 6}));

    // Something is selected by now, so this second title click clears it and the range below
    // starts from nothing.
    f.frame.DBGridEh1TitleClick(f.frame.FindColumn("_Select", false));
    f.click(2);                     // record 2 shows key 5
    f.click(4, Qt::ShiftModifier);  // record 4 shows key 2
    // Key 3 is filtered out, so the rows between the two presses hold 5, 4 and 2, and the entries
    // follow the grid from the top down.
    EXPECT_EQ(selectedKeys(f.frame), (Keys{5, 4, 2}));
}

// An owner that reloads the rows it is told to serve, on either dataset kind.
struct ReloadingOwner {
    TBaseListFrame frame;
    Kind kind;
    std::unique_ptr<TDataSet> data;
    // The rows the next refresh serves. Changing it has no effect until RefreshData runs.
    Keys keys;
    std::vector<Variant> asked;
    Keys refused;

    ReloadingOwner(Kind k, Keys initial) : kind(k), keys(std::move(initial)) {
        frame.setLookField("l_ztbh");
        frame.setMultiSelect(true);
        // The dataset pointer comes in by reference, and assigning it is how the handler passes
        // the new dataset to the frame. The owner keeps the ownership in data.
        frame.setOnRefresh({this, [this](TDataSet *&ds) {
                                data = makeDataSet(kind, keys);
                                ds = data.get();
                            }});
        frame.setOnCanSelect({this, [this](const Variant &id, bool &can) {
                                  asked.push_back(id);
                                  for (int key : refused)
                                      if (id == Variant(key))
                                          can = false;
                              }});
        // The first load takes the same path as a later reload, so the dataset is never bound by
        // hand.
        frame.RefreshData();
    }
};

TEST_P(MultiSelection, AReloadDropsVanishedAndRefusedEntriesAndKeepsTheOrder) {
    ReloadingOwner owner(GetParam(), {1, 2, 3, 4, 5, 6});
    // With no handler set, each record may be selected, and the list can start with all six keys.
    owner.frame.setOnCanSelect({});
    owner.frame.DBGridEh1TitleClick(owner.frame.FindColumn("_Select", false));
    ASSERT_EQ(selectedKeys(owner.frame), (Keys{1, 2, 3, 4, 5, 6}));
    owner.frame.setOnCanSelect({&owner, [&owner](const Variant &id, bool &can) {
                                    owner.asked.push_back(id);
                                    // The handler stands on the record it is asked about.
                                    EXPECT_EQ(owner.frame.GetNodeID(), id);
                                    // Sets the flag both ways, unlike the handler from the
                                    // constructor, so the answer does not depend on the value
                                    // passed in.
                                    can = id != Variant(5);
                                }});
    owner.keys = {6, 4, 3, 5, 1};  // 2 vanished, the order changed
    owner.frame.RefreshData();
    // The survivors keep their place in the old selection and do not take the new row order 6, 4,
    // 3, 1. Entry 2 goes because its record is gone, entry 5 because the handler refuses it.
    EXPECT_EQ(selectedKeys(owner.frame), (Keys{1, 3, 4, 6}));
    // Going from the last entry down means that a removal does not shift the entries still to be
    // checked.
    std::vector<Variant> expectedAsked = {Variant(6), Variant(5), Variant(4), Variant(3),
                                          Variant(1)};
    EXPECT_EQ(owner.asked, expectedAsked);  // last entry first, vanished ones not asked
}

TEST(SelectionSync, FindsEntriesAsLocateDoes) {
    // Entries of another letter case, of another kind than the field and of the wrong shape:
    // the selection keeps exactly what Locate on LookField would find.
    auto rs = Recordset::create({{"l_ztbh", RsType::Integer}, {"vc_code", RsType::Text}});
    rs->appendRow({Variant(1), Variant("Ab")});
    rs->appendRow({Variant(2), Variant("cd")});
    rs->appendRow({Variant(3), Variant::null()});
    BoundFrame f(rs, "vc_code;l_ztbh");
    f.frame.setMultiSelect(true);
    // Leaves the dataset as it is, so RefreshData does nothing here but bring the selection into
    // line with it.
    f.frame.setOnRefresh({&f, [](TDataSet *&) {}});
    // The entries are planted directly, since presses would only ever add values read from the
    // records. The pointer is used again after each refresh, so the frame must keep the same list
    // object.
    TVariantList *list = const_cast<TVariantList *>(f.frame.SelectedNodes());
    list->Clear();
    // Each array follows LookField, with the code first and the number second. The fourth entry
    // pairs values that exist only in different records, so matching the fields one by one is not
    // enough.
    const Variant entries[] = {
        Variant::array({Variant("AB"), Variant(1)}),      // found ignoring case
        Variant::array({Variant("cd"), Variant("2")}),    // a text for the number: found
        Variant::array({Variant::null(), Variant(3.0)}),  // Null finds Null, 3.0 finds 3
        Variant::array({Variant("cd"), Variant(1)}),      // no such record
        Variant::array({Variant("ab"), Variant(1.5)}),    // no such record
    };
    for (const Variant &entry : entries)
        list->Add(entry);
    f.frame.RefreshData();
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Get(0), entries[0]);
    EXPECT_EQ(list->Get(1), entries[1]);
    EXPECT_EQ(list->Get(2), entries[2]);

    list->Add(Variant(7));  // a single value for two key fields: Locate's own error
    EXPECT_THROW(f.frame.RefreshData(), EDatabaseError);
}

// The frame is bound before multi-selection goes on, so the current record is selected at once. A
// refresh that ends on a closed dataset then empties the list but does not switch the mode off.
TEST(SelectionSync, AClosedDatasetClearsTheSelection) {
    BoundFrame f(accountRows(3));
    f.frame.setMultiSelect(true);
    ASSERT_EQ(f.frame.SelectedNodes()->Count(), 1);
    f.frame.setOnRefresh({&f, [](TDataSet *&ds) { ds->Close(); }});
    f.frame.RefreshData();
    EXPECT_EQ(f.frame.SelectedNodes()->Count(), 0);
}

// The colours all differ, so a handler that picks the wrong one fails the comparison.
TGridColors testColors() {
    return {QColor(0xFF, 0xFF, 0xF0), QColor(0xE0, 0xF0, 0xE0), QColor(0xF0, 0xC0, 0x80),
            QColor(0x00, 0x00, 0xC0)};
}

// Calls the draw handler on an image, so neither a shown window nor a real repaint is needed. The
// cell drawn belongs to the dataset's current record, which the caller has to set first.
QImage paintSelectCell(TBaseListFrame &frame) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrush(Qt::white);
    frame.DBGridEh1DrawColumnCell(frame.DBGridEh1(), painter, image.rect(), 0,
                                  frame.FindColumn("_Select", false), {});
    return image;
}

// The size, fill and background must stay the same as in paintSelectCell, because the two images
// are compared pixel by pixel.
QImage referenceBox(const TBaseListFrame &frame, TCheckBoxState state, bool enabled) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintButtonControlEh(painter, CheckBoxRect(image.rect()), Qt::white, state,
                         frame.DBGridEh1()->Flat(), true, enabled, frame.DBGridEh1());
    return image;
}

TEST(SelectionPainting, SelectedRowsAndRefusedCheckBoxes) {
    // The colour source is shared by all frames, so it has to be reset before the test ends or
    // later tests would paint with these colours.
    setGridColorSource(&testColors);
    BoundFrame f(accountRows(4));
    f.frame.setMultiSelect(true);  // record 1 selected
    TColumnEh *name = f.frame.FindColumn("vc_name", true);
    auto backgroundOf = [&](int recNo, TGridDrawState state) {
        // The handler is not told which row it colours; it goes by the current record.
        f.data->setRecNo(recNo);
        TFont font;
        QColor background;
        f.frame.DBGridEh1GetCellParams(f.frame.DBGridEh1(), name, font, background, state);
        return background;
    };
    // The selection decides, not the grid's own selected state.
    EXPECT_EQ(backgroundOf(1, {}), testColors().selBack);
    EXPECT_EQ(backgroundOf(3, {gdSelected}), testColors().back);
    const_cast<TVariantList *>(f.frame.SelectedNodes())->Clear();
    EXPECT_EQ(backgroundOf(1, {gdSelected}), testColors().back);
    setGridColorSource(nullptr);

    // Put in directly, without asking OnCanSelect. That makes the state a press cannot reach: an
    // entry that is selected and refused at once.
    const_cast<TVariantList *>(f.frame.SelectedNodes())->Add(Variant(2));
    f.frame.setOnCanSelect({&f, [](const Variant &id, bool &can) { can = id != Variant(2); }});
    f.data->setRecNo(2);  // selected but refused: disabled and unticked
    EXPECT_EQ(paintSelectCell(f.frame), referenceBox(f.frame, cbUnchecked, false));
    f.frame.setOnCanSelect({});
    EXPECT_EQ(paintSelectCell(f.frame), referenceBox(f.frame, cbChecked, true));
    f.data->setRecNo(3);
    EXPECT_EQ(paintSelectCell(f.frame), referenceBox(f.frame, cbUnchecked, true));
}

}  // namespace
