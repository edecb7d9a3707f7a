/*
 * Drives the frame's record commands and its verification settings. A command picks a target ID
 * from the selection or the current record, passes it to the host's handler, and reloads through
 * OnRefresh when the answer is true. CommandOwner plays the host and logs each call, and
 * ShownOwner adds a window so that double clicks and keys reach the same commands through the
 * grid. The verification tests cover the extra columns, the modes with the commands they offer,
 * the order in which stored settings apply, and the font colour of pending records.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ListFrameFixtures.h"
#include "hostapi/qvLib.h"
#include "listframe/GridColors.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/MenuItem.h"

namespace {

using Keys = std::vector<int>;

// An owner serving keys 1..5 through OnRefresh and recording what its handlers receive.
struct CommandOwner {
    TBaseListFrame frame;
    TADODataSet data;
    std::vector<std::pair<std::string, Variant>> calls;
    // What each recorded handler returns. False stands for a command that changed nothing and so
    // needs no reload.
    bool answer = true;
    int refreshes = 0;

    CommandOwner() {
        frame.setLookField("l_ztbh");
        frame.FindColumn("l_ztbh", true);
        frame.FindColumn("vc_name", true);
        frame.setOnRefresh({this, [this](TDataSet *&ds) {
                                ++refreshes;
                                // Filled on the first refresh only. Later ones return the same
                                // open dataset, so a change of the current record after a command
                                // comes from the frame and not from new data.
                                if (!data.Active())
                                    data.setRecordset(accountRows(5));
                                ds = &data;
                            }});
        frame.RefreshData();
        // The load above counted as a refresh, so the counter restarts and tests see only the
        // reloads their commands cause.
        refreshes = 0;
        // The lambda keeps only the pointer to the name, which is enough because the callers pass
        // string literals.
        auto record = [this](const char *name) {
            return TEditNodeEvent(this, [this, name](const Variant &id) {
                calls.emplace_back(name, id);
                return answer;
            });
        };
        frame.setOnOpenNode(record("open"));
        frame.setOnEditNode(record("edit"));
        frame.setOnDelNode(record("del"));
        frame.setOnVerifyNode(record("verify"));
        frame.setOnUndoNode(record("undo"));
        frame.setOnUnVerifyNode(record("unverify"));
    }
    // Writes the list directly, without OnCanSelect and in the order given. Multi-selection must
    // be on, since the list is null otherwise.
    void select(const Keys &keys) {
        auto *list = const_cast<TVariantList *>(frame.SelectedNodes());
        list->Clear();
        for (int key : keys)
            list->Add(Variant(key));
    }
};

using Command = void (TBaseListFrame::*)(QObject *);

// With record 3 current and 4, 1, 2 selected, each command acts on 4, the first entry, and not on
// the lowest key. With multi-selection off the target is record 3. With it on and nothing
// selected, open and edit fall back to 3, while the other four do nothing rather than act on a
// record the user did not select.
TEST(RecordCommands, TargetsFollowRulesAAndB) {
    struct Case {
        Command command;
        const char *event;
        bool ruleA;  // falls back to the current record when nothing is selected
    };
    const Case commands[] = {
        {&TBaseListFrame::acOpenExecute, "open", true},
        {&TBaseListFrame::acEditExecute, "edit", true},
        {&TBaseListFrame::acDelExecute, "del", false},
        {&TBaseListFrame::acVerifyExecute, "verify", false},
        {&TBaseListFrame::acUndoExecute, "undo", false},
        {&TBaseListFrame::acUnVerifyExecute, "unverify", false},
    };
    struct Selection {
        bool multiSelect;
        Keys selected;
    };
    const Selection selections[] = {{false, {}}, {true, {}}, {true, {4, 1, 2}}};
    for (const Case &c : commands) {
        for (const Selection &s : selections) {
            SCOPED_TRACE(testing::Message() << c.event << " multi " << s.multiSelect << " with "
                                            << s.selected.size() << " selected");
            CommandOwner owner;
            owner.data.setRecNo(3);
            // Switching on selects the current record, so the case with an empty selection also
            // needs the select() call that follows.
            owner.frame.setMultiSelect(s.multiSelect);
            if (s.multiSelect)
                owner.select(s.selected);
            (owner.frame.*c.command)(nullptr);

            Variant expected = Variant(3);
            if (!s.selected.empty())
                expected = Variant(s.selected.front());
            else if (s.multiSelect && !c.ruleA)
                expected = Variant::null();
            // Null marks the cases without a target: the handler must not run, and nothing may
            // reload.
            if (expected.isNull()) {
                EXPECT_TRUE(owner.calls.empty());
                EXPECT_EQ(owner.refreshes, 0);
                continue;
            }
            ASSERT_EQ(owner.calls.size(), 1u);
            EXPECT_EQ(owner.calls[0].first, c.event);
            EXPECT_EQ(owner.calls[0].second, expected);
            // Viewing never reloads; the others reload onto their target.
            const bool open = std::string_view(c.event) == "open";
            EXPECT_EQ(owner.refreshes, open ? 0 : 1);
            if (!open) {
                // The reload has to land on the record the command acted on. With 4, 1, 2
                // selected, the frame moves from record 3 to record 4.
                EXPECT_EQ(owner.frame.GetNodeID(), expected);
            }
        }
    }
}

TEST(RecordCommands, FalseAnswersAndMissingHandlersDoNotReload) {
    CommandOwner owner;
    owner.answer = false;
    // The handler does run, as the count of two calls below shows; only the false answer holds
    // back the reload.
    owner.frame.acEditExecute(nullptr);
    owner.frame.acOpenExecute(nullptr);
    EXPECT_EQ(owner.calls.size(), 2u);
    EXPECT_EQ(owner.refreshes, 0);

    owner.frame.setOnDelNode({});
    owner.frame.acDelExecute(nullptr);
    EXPECT_EQ(owner.calls.size(), 2u);
    // Refresh reloads by itself and asks no node handler, so the false answer set above has no
    // bearing on it.
    owner.frame.acRefreshExecute(nullptr);
    EXPECT_EQ(owner.refreshes, 1);
}

TEST(RecordCommands, AddReloadsOntoTheNodeTheHandlerLeft) {
    CommandOwner owner;
    owner.data.setRecNo(2);
    // Captured by reference, so one handler serves both runs with a different ID to leave behind.
    Variant leave = Variant::null();
    owner.frame.setOnAddNode({&owner, [&](Variant &id) {
                                  // Holds for the second run as well: the ID starts as Null each
                                  // time and does not carry over from the run before.
                                  EXPECT_TRUE(id.isNull());
                                  id = leave;
                                  return true;
                              }});
    owner.frame.acAddExecute(nullptr);
    EXPECT_EQ(owner.refreshes, 1);
    EXPECT_EQ(owner.frame.GetNodeID(), Variant(2));  // Null left: the current record stays
    leave = Variant(5);
    owner.frame.acAddExecute(nullptr);
    EXPECT_EQ(owner.frame.GetNodeID(), Variant(5));
}

// Open, edit and delete need a target, so they go grey when multi-selection is on with nothing
// selected. Find needs only rows and stays available there. Add, refresh and close do not depend
// on the data at all.
TEST(RecordCommands, EnablingRules) {
    struct Case {
        const char *name;
        int rows;          // -1: no dataset bound; -2: bound but closed
        bool multiSelect;  // with an empty selection
        bool selectEnabled;
        bool findEnabled;
    };
    const Case cases[] = {
        {"no dataset", -1, false, false, false},    {"closed", -2, false, false, false},
        {"empty", 0, false, false, false},          {"rows", 3, false, true, true},
        {"nothing selected", 3, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBaseListFrame frame;
        frame.setLookField("l_ztbh");
        frame.setMultiSelect(c.multiSelect);
        // The codes -1 and -2 are not row counts, so both build an empty recordset that is then
        // left unbound or closed.
        auto data = adoDataSet(accountRows(std::max(c.rows, 0)));
        if (c.rows == -2)
            data->Close();
        if (c.rows != -1)
            frame.dsData()->setDataSet(data.get());
        // Makes the empty selection certain, whatever binding the dataset may have put in the
        // list.
        if (c.multiSelect)
            const_cast<TVariantList *>(frame.SelectedNodes())->Clear();
        // Runs the update handlers now, as the test does not wait for the application to become
        // idle.
        frame.ActionList1()->UpdateActions();
        for (TAction *action : {frame.acOpen(), frame.acEdit(), frame.acDel()})
            EXPECT_EQ(action->Enabled(), c.selectEnabled) << action->objectName().toStdString();
        EXPECT_EQ(frame.acFind()->Enabled(), c.findEnabled);
        for (TAction *action : {frame.acAdd(), frame.acRefresh(), frame.acClose()})
            EXPECT_TRUE(action->Enabled());
        EXPECT_FALSE(frame.acVerify()->Enabled());
    }

    BoundFrame f(accountRows(2));
    // An action with nothing to execute is disabled even when there are records, and the delete
    // action beside it is not affected.
    f.frame.acEdit()->OnExecute.clear();
    // The host's switch wins over the rule that rows are enough for find.
    f.frame.setFindEnabled(false);
    f.frame.ActionList1()->UpdateActions();
    EXPECT_FALSE(f.frame.acEdit()->Enabled());
    EXPECT_TRUE(f.frame.acDel()->Enabled());
    EXPECT_FALSE(f.frame.acFind()->Enabled());
}

// A shown frame whose double clicks and keys go through the grid.
struct ShownOwner : CommandOwner {
    // As a member of the derived struct, it is destroyed before the frame in the base, and a
    // QWidget deletes the children it still has.
    QWidget form;
    explicit ShownOwner() {
        frame.setParent(&form);
        frame.resize(500, 300);
        form.resize(500, 300);
        form.show();
        // Key events and focus need an active window; the tests wait for it before they send
        // input.
        QApplication::setActiveWindow(&form);
    }
    // The frame is a member: the form must not delete it.
    ~ShownOwner() { frame.setParent(nullptr); }
    TDBGridEh *grid() { return frame.DBGridEh1(); }
    void doubleClick(int gridCol, int gridRow) {
        const QPoint at = grid()->CellRect(gridCol, gridRow).center();
        // The events sent by QTest do not move the cursor, so it is placed on the cell as well,
        // for code that asks where the cursor is.
        QCursor::setPos(grid()->mapToGlobal(at));
        // A user's double click begins with a press that moves the grid there.
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {},
                          grid()->viewport()->mapFrom(grid(), at));
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {},
                           grid()->viewport()->mapFrom(grid(), at));
    }
};

TEST(RecordCommands, DoubleClickRunsTheDefaultItems) {
    ShownOwner owner;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner.form));
    owner.doubleClick(1, 0);  // the title row
    EXPECT_TRUE(owner.calls.empty());
    // Row 0 is the title row, so grid row 2 is record 2, and its key is 2 as well.
    owner.doubleClick(2, 2);
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0], (std::pair<std::string, Variant>{"open", Variant(2)}));
    owner.calls.clear();
    owner.doubleClick(0, 4);  // the indicator counts as a column
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0].first, "open");

    owner.calls.clear();
    // Now two menu items are marked as default, and a double click runs both, edit before open.
    // Edit answers true and reloads in between, and open must still follow.
    owner.frame.NacEdit()->setDefault(true);
    owner.doubleClick(2, 3);
    ASSERT_EQ(owner.calls.size(), 2u);
    EXPECT_EQ(owner.calls[0].first, "edit");
    EXPECT_EQ(owner.calls[1].first, "open");

    owner.calls.clear();
    owner.frame.NacEdit()->setDefault(false);
    owner.frame.setOnOpenNode({});  // the view command stays offered and does nothing
    EXPECT_TRUE(owner.frame.acOpen()->Visible());
    owner.doubleClick(2, 3);
    EXPECT_TRUE(owner.calls.empty());
}

TEST(RecordCommands, EnterViewsTheCurrentRecordAndCloseClosesTheForm) {
    ShownOwner owner;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner.form));
    // The key is handled by the grid, so the grid must have the focus for Return to reach the view
    // command.
    owner.grid()->setFocus();
    owner.data.setRecNo(4);
    QTest::keyClick(owner.grid(), Qt::Key_Return);
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0], (std::pair<std::string, Variant>{"open", Variant(4)}));

    // Closes the window around the frame and not the frame itself, which is why a frame without a
    // parent form has nothing to close.
    owner.frame.acCloseExecute(nullptr);
    EXPECT_FALSE(owner.form.isVisible());
    TBaseListFrame alone;
    alone.show();
    alone.acCloseExecute(nullptr);  // not inside a form: nothing
    EXPECT_TRUE(alone.isVisible());
}

TEST(RecordCommands, SettingOnOpenNodeOffersTheViewCommand) {
    TBaseListFrame frame;
    EXPECT_FALSE(frame.acOpen()->Visible());
    // Turned off first, so the check at the end shows that setting the handler makes the item
    // default again.
    frame.NacOpen()->setDefault(false);
    frame.setOnOpenNode({&frame, [](const Variant &) { return false; }});
    EXPECT_TRUE(frame.acOpen()->Visible());
    EXPECT_TRUE(frame.NacOpen()->Visible());
    EXPECT_TRUE(frame.Nac_Sep1()->Visible());
    EXPECT_TRUE(frame.NacOpen()->Default());
}

// Lists the columns from left to right, which lets a test compare names and order in one step.
std::vector<std::string> columnNames(TBaseListFrame &frame) {
    std::vector<std::string> names;
    for (const auto &column : frame.DBGridEh1()->Columns())
        names.push_back(column->FieldName());
    return names;
}

// The state column goes in front of the host's columns but behind the serial number and the check
// box, and the two name columns go at the far end. Switching verification off removes all three
// and leaves the rest in place.
TEST(Verification, ColumnsGoAfterTheManagedColumns) {
    struct Case {
        bool serial;
        bool multi;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {false, false, {"state", "vc_name", "l_flag", "VC_LLR", "VC_FHR"}},
        {true, false, {"_SerialNO", "state", "vc_name", "l_flag", "VC_LLR", "VC_FHR"}},
        {false, true, {"_Select", "state", "vc_name", "l_flag", "VC_LLR", "VC_FHR"}},
        {true, true, {"_SerialNO", "_Select", "state", "vc_name", "l_flag", "VC_LLR", "VC_FHR"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "serial " << c.serial << " multi " << c.multi);
        BoundFrame f(accountRows(2));
        f.frame.FindColumn("vc_name", true);
        f.frame.FindColumn("l_flag", true);
        f.frame.setbShowSerialNO(c.serial);
        f.frame.setMultiSelect(c.multi);
        // Taken after the managed columns are set up, so the difference below is due to
        // verification alone.
        const int frozen = f.frame.DBGridEh1()->FrozenCols();
        f.frame.setVerifyEnabled(true);
        f.frame.setVerifyEnabled(true);  // a second time adds nothing
        EXPECT_EQ(columnNames(f.frame), c.order);
        // Only one more column is frozen although three are added: state sits among the fixed
        // columns on the left, while VC_LLR and VC_FHR scroll with the data.
        EXPECT_EQ(f.frame.DBGridEh1()->FrozenCols(), frozen + 1);
        f.frame.setVerifyEnabled(false);
        EXPECT_EQ(f.frame.DBGridEh1()->FrozenCols(), frozen);
        EXPECT_EQ(f.frame.FindColumn("state", false), nullptr);
        EXPECT_EQ(f.frame.FindColumn("VC_LLR", false), nullptr);
        EXPECT_EQ(f.frame.FindColumn("VC_FHR", false), nullptr);
    }
}

TEST(Verification, ColumnSpecificationsAndStateCaptions) {
    // The recordset has neither VC_LLR nor VC_FHR. The columns are created all the same, and their
    // captions and widths do not depend on the data.
    auto rs = Recordset::create({{"l_ztbh", RsType::Integer}, {"state", RsType::Integer}});
    rs->appendRow({Variant(1), Variant(4)});
    BoundFrame f(rs);
    f.frame.setVerifyEnabled(true);
    TColumnEh *state = f.frame.FindColumn("state", false);
    EXPECT_EQ(state->Width(), 30);
    EXPECT_EQ(state->Title().Caption(), QStringLiteral("状态"));
    EXPECT_EQ(state->Alignment(), taCenter);
    // The stored number is shown as a caption: the record holds 4, the fifth entry of the key list
    // below, and that entry has this text.
    EXPECT_EQ(state->DisplayText(), QStringLiteral("删除"));
    EXPECT_EQ(state->KeyList().CommaText(), "0,1,2,3,4,5");
    EXPECT_EQ(f.frame.FindColumn("VC_LLR", false)->Title().Caption(), QStringLiteral("修改人"));
    EXPECT_EQ(f.frame.FindColumn("VC_FHR", false)->Width(), 60);
    EXPECT_EQ(f.frame.FindColumn("VC_FHR", false)->Title().Caption(), QStringLiteral("复核人"));
}

TEST(Verification, ModesAndTheCommandsTheyOffer) {
    struct Case {
        const char *name;
        std::vector<std::pair<char, TVerifyModes>> steps;  // 'E' enabled, 'D' disabled, 'M' modes
        bool enabled;
        TVerifyModes modes;
        bool undoVisible;
        bool unVerifyVisible;
    };
    const TVerifyModes both{vmUndo, vmUnVerify};
    // Modes count only while verification is on. Set before that, they are dropped, and switching
    // on starts with vmUnVerify alone. Setting empty modes switches verification off for good: in
    // the last case neither a new switch-on nor setting both modes brings it back.
    const Case cases[] = {
        {"default", {{'E', {}}}, true, {vmUnVerify}, false, true},
        {"both modes", {{'E', {}}, {'M', both}}, true, both, true, true},
        {"modes while off are dropped", {{'M', both}, {'E', {}}}, true, {vmUnVerify}, false, true},
        {"empty modes switch off", {{'E', {}}, {'M', {}}}, false, {}, false, false},
        {"and it stays off",
         {{'E', {}}, {'M', {}}, {'E', {}}, {'M', both}},
         false,
         {},
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TBaseListFrame frame;
        // The modes in a step matter only for M; the other letters carry an empty set as filler.
        for (const auto &[step, modes] : c.steps) {
            if (step == 'E')
                frame.setVerifyEnabled(true);
            else if (step == 'D')
                frame.setVerifyEnabled(false);
            else
                frame.setVerifyModes(modes);
        }
        EXPECT_EQ(frame.VerifyEnabled(), c.enabled);
        EXPECT_EQ(frame.VerifyModes(), c.modes);
        EXPECT_EQ(frame.acVerify()->Visible(), c.enabled);
        EXPECT_EQ(frame.acUndo()->Visible(), c.undoVisible);
        EXPECT_EQ(frame.acUnVerify()->Visible(), c.unVerifyVisible);
        EXPECT_EQ(frame.NacUndo()->Visible(), c.undoVisible);
        EXPECT_EQ(frame.NacUnVerify()->Visible(), c.unVerifyVisible);
        // Offered, but greyed until the host enables them.
        EXPECT_FALSE(frame.acVerify()->Enabled());
        // The column has to follow the final state, so it must be gone again where empty modes
        // switched verification off.
        EXPECT_EQ(frame.FindColumn("state", false) != nullptr, c.enabled);
    }
}

TEST(Verification, StoredSettingsApplyInPublishedOrder) {
    // A stored VerifyModes comes after VerifyEnabled, whatever order the store lists them in.
    TBaseListFrame frame;
    // Applied in the order listed, VerifyModes would arrive while verification is off and be
    // dropped, and the default vmUnVerify would remain. Reading back vmUndo, which the stored
    // number 1 stands for, shows that VerifyEnabled was applied first.
    frame.applyStoredSettings({{"VerifyModes", 1},
                               {"VerifyEnabled", true},
                               {"MultiSelect", true},
                               {"bShowSerialNO", true},
                               {"ColVisibility", true},
                               {"LookField", "a|b"}});
    EXPECT_TRUE(frame.VerifyEnabled());
    EXPECT_TRUE(frame.ColVisibility());
    EXPECT_EQ(frame.VerifyModes(), TVerifyModes{vmUndo});
    EXPECT_TRUE(frame.MultiSelect());
    EXPECT_EQ(frame.LookField(), "a;b");
    // MultiSelect before VerifyEnabled: the state column follows the selection column.
    EXPECT_EQ(frame.FindColumn("state", false)->Index(),
              frame.FindColumn("_Select", false)->Index() + 1);
}

// Starts from the defaults and changes only the colour under test, to one that cannot be mistaken
// for black.
TGridColors pendingColors() {
    TGridColors colors = defaultGridColors();
    colors.pendingFont = QColor(0x12, 0x34, 0x56);
    return colors;
}

TEST(Verification, PendingRecordsUseThePendingFontColour) {
    // Shared by all frames, like any colour source, so the test sets it back to null at the end.
    setGridColorSource(&pendingColors);
    auto rs = Recordset::create({{"l_ztbh", RsType::Integer}, {"state", RsType::Integer}});
    // State i belongs to record i + 1. The last two lie outside the known states: 6 is not in the
    // column's key list, and Null is no number at all.
    const Variant states[] = {Variant(0), Variant(1), Variant(2), Variant(3),
                              Variant(4), Variant(5), Variant(6), Variant::null()};
    for (int i = 0; i < 8; ++i)
        rs->appendRow({Variant(i + 1), states[i]});
    BoundFrame f(rs);
    TColumnEh *key = f.frame.FindColumn("l_ztbh", true);
    auto fontColour = [&](int recNo) {
        // The colour depends on the state field of the current record, so the record has to be set
        // before the handler is called.
        f.data->setRecNo(recNo);
        TFont font;
        QColor background;
        f.frame.DBGridEh1GetCellParams(f.frame.DBGridEh1(), key, font, background, {});
        return font.Color;
    };
    EXPECT_EQ(fontColour(1), QColor(Qt::black));  // verification off: all black
    f.frame.setVerifyEnabled(true);
    const QColor pending = pendingColors().pendingFont;
    // States 0 and 2 to 5 count as pending, and so does Null. State 1 and the unknown 6 stay
    // black, so a number outside the list is not taken as pending.
    const QColor expected[] = {pending, Qt::black, pending,   pending,
                               pending, pending,   Qt::black, pending};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(fontColour(i + 1), expected[i]) << "record " << i + 1;
    setGridColorSource(nullptr);
}

}  // namespace
