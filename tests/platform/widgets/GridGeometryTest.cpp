/*
 * Tests the mapping between grid cells and pixels, and how options, hidden and frozen columns,
 * scrolling and automatic widths change it. Each test opens records, adds columns and shows the
 * grid, then compares CellRect, MouseCoord and the scroll bars with each other. Grid columns and
 * rows include the indicator column and the title row when these are switched on.
 */
#include <QScrollBar>

#include "tests/platform/widgets/GridFixture.h"

namespace {

class GridGeometry : public GridFixture {};

TEST_F(GridGeometry, MouseCoordCountsIndicatorAndTitleRow) {
    open(3);
    addColumns({"id", "name"});
    show(400, 300);
    struct Case {
        TGridOptions options;
        int indicator;  // grid columns before the first data column
        int titleRows;
    };
    const Case cases[] = {
        {{dgTitles, dgIndicator}, 1, 1},
        {{dgTitles}, 0, 1},
        {{dgIndicator}, 1, 0},
        {{}, 0, 0},
    };
    for (const Case &c : cases) {
        // The line options are added to every case, so only titles and indicator vary.
        grid->setOptions(c.options + TGridOptions{dgColLines, dgRowLines});
        SCOPED_TRACE(c.options.bits());
        // Two data columns and three records follow the indicator and title row, which gives the
        // bounds of both loops.
        for (int col = 0; col < c.indicator + 2; ++col) {
            for (int row = 0; row < c.titleRows + 3; ++row) {
                const QPoint point = cellCenter(col, row);
                EXPECT_EQ(grid->MouseCoord(point.x(), point.y()), (TGridCoord{col, row}))
                    << "cell " << col << "," << row;
            }
        }
        // Below the last record and right of the last column is outside.
        const QPoint lastRow = cellCenter(c.indicator, c.titleRows + 2);
        // One row height below the centre of the last record there is no cell, and a default
        // TGridCoord is the answer for outside.
        EXPECT_EQ(grid->MouseCoord(lastRow.x(), lastRow.y() + grid->RowHeight()), TGridCoord{});
        const QRect lastCol = grid->CellRect(c.indicator + 1, c.titleRows);
        EXPECT_EQ(grid->MouseCoord(lastCol.right() + 5, lastCol.center().y()), TGridCoord{});
        EXPECT_EQ(grid->MouseCoord(-1, 5), TGridCoord{});
    }
}

TEST_F(GridGeometry, HiddenColumnsKeepTheirGridColumnNumber) {
    open(2);
    addColumns({"id", "name", "code"});
    show();
    grid->Columns()[1]->setVisible(false);
    const QPoint code = cellCenter(grid->DataColToGridCol(2), 1);
    EXPECT_EQ(grid->MouseCoord(code.x(), code.y()).X, 3);  // indicator + Index 2
    EXPECT_TRUE(grid->CellRect(2, 1).isEmpty());           // the hidden one has no width
    // QRect::right() is the last pixel inside, so "code" begins one further, directly after "id".
    EXPECT_EQ(grid->CellRect(3, 1).left(), grid->CellRect(1, 1).right() + 1);
}

TEST_F(GridGeometry, FrozenColumnsStayWhileTheRestScrolls) {
    open(5);
    addColumns({"id", "name", "code", "flag", "id", "name", "code", "flag"}, 100);
    grid->setFrozenCols(1);
    show(300, 200);
    const QRect frozenBefore = grid->CellRect(1, 1);
    const QRect scrolledBefore = grid->CellRect(3, 1);
    QScrollBar *bar = grid->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    // Only columns behind the frozen one shift, by exactly the scrolled pixels.
    bar->setValue(150);
    EXPECT_EQ(grid->CellRect(1, 1), frozenBefore);
    EXPECT_EQ(grid->CellRect(3, 1).left(), scrolledBefore.left() - 150);
    // The frozen column still answers for its own area, not what scrolled under it.
    const QPoint inFrozen = frozenBefore.center();
    EXPECT_EQ(grid->MouseCoord(inFrozen.x(), inFrozen.y()).X, 1);

    bar->setValue(bar->maximum());  // the last column ends at the right edge
    const QRect last = grid->CellRect(8, 1);
    // The left edge plus the width of 100 is the first pixel after the column, and it must equal
    // the first pixel after the viewport.
    EXPECT_EQ(last.left() + 100, grid->viewport()->geometry().right() + 1);

    grid->setFrozenCols(-3);  // never below 0
    EXPECT_EQ(grid->FrozenCols(), 0);
}

TEST_F(GridGeometry, ScrollRangeFollowsRecordCountWithoutWalkingIt) {
    open(100000);
    addColumns({"id"});
    show(200, 200);
    const int rows = grid->VisibleRowCount();
    ASSERT_GT(rows, 2);
    QScrollBar *bar = grid->verticalScrollBar();
    // The maximum may be 100000 - rows or one more.
    EXPECT_GE(bar->maximum(), 100000 - rows);
    EXPECT_LE(bar->maximum(), 100000 - rows + 1);
    bar->setValue(bar->maximum());
    // Row 1 is the first below the titles. With 8 visible rows, for example, it would hold record
    // 99993, and 99993 + 8 - 1 is 100000.
    EXPECT_EQ(grid->RowRecNo(1) + grid->VisibleRowCount() - 1, 100000);
}

TEST_F(GridGeometry, AutoFitColumnsShareTheClientWidth) {
    open(1);
    addColumns({"id", "name", "code"}, 50);
    // "id" opts out and keeps its 50 pixels, while the other two share what is left.
    grid->Columns()[0]->setAutoFitColWidth(false);
    grid->setAutoFitColWidths(true);
    show(400, 100);
    const int client = grid->viewport()->width();
    EXPECT_EQ(grid->CellRect(1, 1).width(), 50);
    const QRect last = grid->CellRect(3, 1);
    // CellRect is in grid coordinates, so the viewport's offset is taken off before comparing with
    // its width.
    EXPECT_EQ(last.right() + 1 - grid->viewport()->x(), client);
    // An odd number of pixels cannot be halved, so the widths may differ by one.
    EXPECT_NEAR(grid->CellRect(2, 1).width(), grid->CellRect(3, 1).width(), 1);
}

}  // namespace
