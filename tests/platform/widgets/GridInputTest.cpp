/*
 * Tests how keys, mouse and wheel act on the grid, its columns and the dataset cursor. SetUp shows
 * a focused grid of 100 records and four columns; key() sends events to the grid itself and
 * click() to its viewport. Most checks then read the record number, the selected column or a list
 * that event handlers have filled. The steps within a test build on each other, since cursor,
 * column and options carry over from one to the next.
 */
#include <QScrollBar>
#include <QTest>

#include "tests/platform/widgets/GridFixture.h"

namespace {

class GridInput : public GridFixture {
protected:
    void SetUp() override {
        GridFixture::SetUp();
        open(100);
        addColumns({"id", "name", "code", "flag"});
        show(400, 200);
        grid->setFocus();
    }
    void key(int qtKey, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(grid.get(), static_cast<Qt::Key>(qtKey), modifiers);
    }
    void click(int gridCol, int gridRow, Qt::KeyboardModifiers modifiers = {},
               Qt::MouseButton button = Qt::LeftButton) {
        // cellCenter answers in grid coordinates, but the event goes to the viewport and needs the
        // viewport's own.
        const QPoint point = grid->viewport()->mapFrom(grid.get(), cellCenter(gridCol, gridRow));
        QTest::mouseClick(grid->viewport(), button, modifiers, point);
    }
};

TEST_F(GridInput, KeysMoveTheDatasetCursor) {
    // The number of whole rows that fit below the titles, worked out here because the heights are
    // not fixed by the test.
    const int page = (grid->viewport()->height() - grid->TitleHeight()) / grid->RowHeight();
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::int64_t recNo;
    };
    // Each step starts from the record the one before it reached. PageDown goes from 2 to 2 + page
    // and PageUp back to 2; Down on record 100 and Up on record 1 stay put.
    const Step steps[] = {
        {Qt::Key_Down, {}, 2},   {Qt::Key_Down, {}, 3},
        {Qt::Key_Up, {}, 2},     {Qt::Key_PageDown, {}, 2 + page},
        {Qt::Key_PageUp, {}, 2}, {Qt::Key_End, Qt::ControlModifier, 100},
        {Qt::Key_Down, {}, 100}, {Qt::Key_Home, Qt::ControlModifier, 1},
        {Qt::Key_Up, {}, 1},
    };
    for (const Step &step : steps) {
        key(step.key, step.modifiers);
        EXPECT_EQ(dataSet.RecNo(), step.recNo) << "key " << step.key;
    }
}

TEST_F(GridInput, TheCurrentRecordIsScrolledIntoView) {
    key(Qt::Key_End, Qt::ControlModifier);
    const int rows = grid->VisibleRowCount();
    // Top record and row count must enclose record 100: the last visible one is top + rows - 1.
    EXPECT_GE(grid->TopRecNo() + rows - 1, 100);
    EXPECT_LE(grid->TopRecNo(), 100);
    key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->TopRecNo(), 1);
    dataSet.setRecNo(50);  // moved by code: the grid follows
    EXPECT_LE(grid->TopRecNo(), 50);
    EXPECT_GE(grid->TopRecNo() + rows - 1, 50);
}

TEST_F(GridInput, KeysMoveTheCurrentColumnOverVisibleOnes) {
    // Index 2 is skipped in both directions: Right goes from 1 to 3 and Left from 3 to 1. A
    // further Right on 3 stays, as no visible column follows.
    grid->Columns()[2]->setVisible(false);
    struct Step {
        int key;
        Qt::KeyboardModifiers modifiers;
        int column;
    };
    const Step steps[] = {
        {Qt::Key_Right, {}, 1}, {Qt::Key_Right, {}, 3},
        {Qt::Key_Right, {}, 3}, {Qt::Key_Left, {}, 1},
        {Qt::Key_End, {}, 3},   {Qt::Key_Home, {}, 0},
        {Qt::Key_Tab, {}, 1},   {Qt::Key_Backtab, Qt::ShiftModifier, 0},
    };
    for (const Step &step : steps) {
        key(step.key, step.modifiers);
        EXPECT_EQ(grid->SelectedIndex(), step.column) << "key " << step.key;
    }
    // None of these keys, Tab included, may move to another record.
    EXPECT_EQ(dataSet.RecNo(), 1);
}

TEST_F(GridInput, KeyDownHandlerSeesKeysFirstAndMayConsumeThem) {
    std::vector<std::pair<int, TShiftState>> seen;
    // The key is passed by reference and the grid acts on what the handler leaves in it. Zero
    // stops Down from moving the cursor, and Ctrl+X turned into End works as Ctrl+End and reaches
    // record 100.
    grid->OnKeyDown = TEvent<void(TDBGridEh *, int &, TShiftState)>(
        this, [&](TDBGridEh *, int &qtKey, TShiftState shift) {
            if (qtKey == Qt::Key_Control || qtKey == Qt::Key_Shift)
                return;  // QTest presses the modifiers as keys of their own
            seen.emplace_back(qtKey, shift);
            if (qtKey == Qt::Key_Down)
                qtKey = 0;  // consumed
            else if (qtKey == Qt::Key_X)
                qtKey = Qt::Key_End;  // replaced
        });
    key(Qt::Key_Down);
    EXPECT_EQ(dataSet.RecNo(), 1);
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(dataSet.RecNo(), 100);
    key(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // Down, X and C are recorded, each as it was before the handler changed it.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].first, Qt::Key_C);
    EXPECT_EQ(seen[2].second, (TShiftState{ssCtrl, ssShift}));
}

TEST_F(GridInput, ClickMakesTheCellCurrentBeforeOnMouseDown) {
    struct Press {
        TMouseButton button;
        TShiftState shift;
        std::int64_t recNo;
        int column;
        QPoint at;
    };
    std::vector<Press> presses;
    // Record and column are noted inside the handler, which is what shows that the cell became
    // current before the event was raised.
    grid->OnMouseDown = TEvent<void(TDBGridEh *, TMouseButton, TShiftState, int, int)>(
        this, [&](TDBGridEh *sender, TMouseButton button, TShiftState shift, int x, int y) {
            presses.push_back({button, shift, dataSet.RecNo(), sender->SelectedIndex(), {x, y}});
        });
    // Grid column 3 less the indicator is index 2, and grid row 4 less the title row is record 4.
    click(3, 4);
    click(2, 2, Qt::ControlModifier);
    click(1, 3, {}, Qt::RightButton);
    click(2, 0);  // a title: no record change
    ASSERT_EQ(presses.size(), 4u);
    EXPECT_EQ(presses[0].recNo, 4);
    EXPECT_EQ(presses[0].column, 2);
    EXPECT_EQ(presses[0].button, mbLeft);
    EXPECT_EQ(presses[0].shift, TShiftState{ssLeft});
    // The handler's x and y are in grid coordinates, as MouseCoord turns them back into the
    // clicked cell.
    EXPECT_EQ(grid->MouseCoord(presses[0].at.x(), presses[0].at.y()), (TGridCoord{3, 4}));
    EXPECT_EQ(presses[1].recNo, 2);
    EXPECT_EQ(presses[1].shift, (TShiftState{ssCtrl, ssLeft}));
    EXPECT_EQ(presses[2].recNo, 3);
    EXPECT_EQ(presses[2].button, mbRight);
    // The title click keeps record 3 and column 0 from the right click before it, although it hit
    // the title of column 1.
    EXPECT_EQ(presses[3].recNo, 3);
    EXPECT_EQ(presses[3].column, 0);
}

TEST_F(GridInput, DoubleClickRaisesOnDblClickThenAPressWithDouble) {
    std::vector<std::string> events;
    grid->OnDblClick = TEvent<void(TDBGridEh *)>(
        this, [&](TDBGridEh *) { events.push_back("dbl@" + std::to_string(dataSet.RecNo())); });
    grid->OnMouseDown = TEvent<void(TDBGridEh *, TMouseButton, TShiftState, int, int)>(
        this, [&](TDBGridEh *, TMouseButton, TShiftState shift, int, int) {
            events.push_back(shift.Contains(ssDouble) ? "down2" : "down");
        });
    // Grid row 5 is record 5 under the title row, which is the record the double click reports.
    const QPoint point = grid->viewport()->mapFrom(grid.get(), cellCenter(1, 5));
    // Qt sends a press before the double click; QTest sends only the latter.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, point);
    // The double click event comes before its own press, and only that second press carries
    // ssDouble.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "dbl@5", "down2"}));
}

TEST_F(GridInput, TitleClicksAndTitleButtons) {
    std::vector<std::string> events;
    grid->OnTitleClick = TEvent<void(TColumnEh *)>(
        this, [&](TColumnEh *column) { events.push_back("title:" + column->FieldName()); });
    grid->OnTitleBtnClick = TEvent<void(TDBGridEh *, int, TColumnEh *)>(
        this, [&](TDBGridEh *, int acol, TColumnEh *column) {
            events.push_back("button" + std::to_string(acol) + ":" + column->FieldName());
        });
    click(2, 0);
    // The default applies to columns without a setting of their own. The next click raises the
    // button event and then the title event.
    grid->ColumnDefValues().Title().setTitleButton(true);
    click(3, 0);
    grid->Columns()[2]->Title().setTitleButton(false);  // the column's own setting wins
    click(3, 0);
    // Pressed on one title, released on another: no click.
    const QPoint from = grid->viewport()->mapFrom(grid.get(), cellCenter(1, 0));
    const QPoint to = grid->viewport()->mapFrom(grid.get(), cellCenter(2, 0));
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, to);
    // The first click gives "title:name", the second the button and title events of "code", the
    // third its title event alone, and the drag between titles nothing. The button event counts
    // data columns, so it reports 2 for grid column 3.
    EXPECT_EQ(events,
              (std::vector<std::string>{"title:name", "button2:code", "title:code", "title:code"}));
    EXPECT_EQ(dataSet.RecNo(), 1);
}

TEST_F(GridInput, DraggingATitleSeparatorResizesWithinLimits) {
    TColumnEh *column = grid->Columns()[0];
    column->setMinWidth(40);
    column->setMaxWidth(90);
    // Drags the right edge of the first column's title by dx pixels. The edge is looked up on each
    // call, because the drag before has moved it.
    auto drag = [&](int dx) {
        const QRect title = grid->CellRect(1, 0);
        const QPoint edge =
            grid->viewport()->mapFrom(grid.get(), QPoint(title.right(), title.center().y()));
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(grid->viewport(), edge + QPoint(dx, 0));
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, edge + QPoint(dx, 0));
    };
    // Starting from the fixture's 60, the width becomes 80; then 180 is cut to the maximum of 90,
    // and -110 is raised to the minimum of 40.
    drag(20);
    EXPECT_EQ(column->Width(), 80);
    drag(100);
    EXPECT_EQ(column->Width(), 90);
    drag(-200);
    EXPECT_EQ(column->Width(), 40);
    // With resizing off the width stays 40, although 70 would be within the limits.
    grid->setOptions(grid->Options() - dgColumnResize);
    drag(30);
    EXPECT_EQ(column->Width(), 40);
}

TEST_F(GridInput, WheelScrollsTheViewNotTheCursor) {
    const QPoint point = grid->viewport()->rect().center();
    // The negative vertical angle of 120 is one wheel notch towards the user, which scrolls down.
    QWheelEvent wheel(point, grid->viewport()->mapToGlobal(point), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    EXPECT_GT(grid->TopRecNo(), 1);
    EXPECT_EQ(dataSet.RecNo(), 1);
}

}  // namespace
