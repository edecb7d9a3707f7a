/*
 * Tests what the grid reports through Qt's accessibility interfaces. SetUp builds a shown grid
 * over 1000 records and fetches its root and table interfaces, which the tests then query for
 * roles, texts, places and states. Table rows count records from 0 and table columns count only
 * visible columns, so both differ from the grid's own numbers. Selection and focus are tied to the
 * dataset cursor in both directions.
 */
#include <QAccessible>
#include <QTest>

#include "tests/platform/widgets/GridFixture.h"

namespace {

// The grid as a screen reader walks it: ids, names, codes shown through a pick list, flags as
// check boxes; the name column hidden.
class GridAccessibility : public GridFixture {
protected:
    void SetUp() override {
        // The base SetUp creates the grid, so it has to run before anything below.
        GridFixture::SetUp();
        open(1000);
        addColumns({"id", "name", "code", "flag"});
        grid->Columns().Items(0)->Title().setCaption(QStringLiteral("账套号"));
        // Hiding "name" makes "code" table column 1 and "flag" table column 2, though their Index
        // values stay 2 and 3.
        grid->Columns().Items(1)->setVisible(false);
        TColumnEh *code = grid->Columns().Items(2);
        code->KeyList().setItems({"A", "B"});
        code->PickList().setItems({"甲", "乙"});
        grid->Columns().Items(3)->setCheckboxes(true);
        show();
        tree = QAccessible::queryAccessibleInterface(grid.get());
        ASSERT_NE(tree, nullptr);
        table = tree->tableInterface();
        ASSERT_NE(table, nullptr);
    }
    QString text(int row, int column) const {
        QAccessibleInterface *cell = table->cellAt(row, column);
        return cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>");
    }

    QAccessibleInterface *tree = nullptr;
    QAccessibleTableInterface *table = nullptr;
};

TEST_F(GridAccessibility, RowsAreRecordsColumnsTheVisibleColumnsCellsWhatTheGridShows) {
    EXPECT_EQ(tree->role(), QAccessible::Table);
    EXPECT_EQ(table->rowCount(), 1000);
    ASSERT_EQ(table->columnCount(), 3);
    EXPECT_EQ(table->columnDescription(0), "账套号");
    EXPECT_EQ(table->columnDescription(1), "code");
    // Row 499 is record 500; record 1 has code "B" (1 % 3), record 3 "A", record 2 "C" (none).
    const struct {
        int row, column;
        QString text;
    } cells[] = {{499, 0, "500"},  {0, 1, "乙"},        {2, 1, "甲"},     {1, 1, ""},
                 {999, 0, "1000"}, {1000, 0, "<none>"}, {0, 3, "<none>"}, {-1, 0, "<none>"}};
    // Row 1000 and column 3 are the first ones past the end, and row -1 lies before the start;
    // there is no cell at these places.
    for (const auto &c : cells)
        EXPECT_EQ(text(c.row, c.column), c.text) << c.row << "/" << c.column;
    EXPECT_EQ(dataSet.RecNo(), 1) << "reading cells moves no cursor";

    // Children: the titles, then the cells row by row.
    ASSERT_EQ(tree->childCount(), 1001 * 3);
    EXPECT_EQ(tree->child(2)->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(tree->child(2)->text(QAccessible::Name), "flag");
    QAccessibleInterface *cell = table->cellAt(499, 1);
    // The titles take children 0 to 2, so a cell is child (row + 1) * 3 + column, here 1501. The
    // comparison is by pointer: asking for the same cell by another way must return the same
    // interface object.
    EXPECT_EQ(tree->child(500 * 3 + 1), cell);
    EXPECT_EQ(tree->indexOfChild(cell), 500 * 3 + 1);
    EXPECT_EQ(cell->role(), QAccessible::Cell);
    EXPECT_EQ(cell->parent(), tree);
    QAccessibleTableCellInterface *position = cell->tableCellInterface();
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->rowIndex(), 499);
    EXPECT_EQ(position->columnIndex(), 1);
    ASSERT_EQ(position->columnHeaderCells().size(), 1);
    EXPECT_EQ(position->columnHeaderCells()[0]->text(QAccessible::Name), "code");
    EXPECT_EQ(position->table(), tree);
}

TEST_F(GridAccessibility, CellsOnScreenHaveTheirPlaceAndCheckBoxesTheirState) {
    // Record 2 is on screen in grid row 2; record 500 is not.
    QAccessibleInterface *shown = table->cellAt(1, 2);
    // Table column 2 is the column with Index 3, and table row 1 is grid row 2 because the titles
    // take grid row 0.
    const QRect cell = grid->CellRect(grid->DataColToGridCol(3), 2);
    // Accessible rectangles are in screen coordinates, hence the mapping; childAt takes screen
    // coordinates too.
    EXPECT_EQ(shown->rect(), QRect(grid->mapToGlobal(cell.topLeft()), cell.size()));
    EXPECT_FALSE(shown->state().invisible);
    EXPECT_EQ(tree->childAt(shown->rect().center().x(), shown->rect().center().y()), shown);
    EXPECT_TRUE(table->cellAt(499, 0)->state().invisible);
    EXPECT_TRUE(table->cellAt(499, 0)->rect().isEmpty());

    // flag: odd ids true, every fifth Null.
    const struct {
        int row;
        bool checked, mixed;
    } flags[] = {{0, true, false}, {1, false, false}, {4, false, true}};
    // Row 4 is id 5, whose Null flag reports the mixed state and not checked, although the id is
    // odd.
    for (const auto &f : flags) {
        const QAccessible::State state = table->cellAt(f.row, 2)->state();
        EXPECT_TRUE(state.checkable);
        EXPECT_EQ(state.checked, f.checked) << f.row;
        EXPECT_EQ(state.checkStateMixed, f.mixed) << f.row;
    }
    EXPECT_FALSE(table->cellAt(0, 0)->state().checkable);
}

TEST_F(GridAccessibility, TheCurrentRecordIsTheSelectedRowAndSelectingMovesIt) {
    // Index 2 is "code", so the selected cell is in table column 1.
    grid->setSelectedIndex(2);
    EXPECT_EQ(table->selectedRows(), QList<int>{0});
    EXPECT_TRUE(table->cellAt(0, 1)->state().selected);
    EXPECT_FALSE(table->cellAt(0, 0)->state().selected);

    // Selecting a row moves the dataset cursor: row 41 is record 42.
    EXPECT_TRUE(table->selectRow(41));
    EXPECT_EQ(dataSet.RecNo(), 42);
    EXPECT_TRUE(table->isRowSelected(41));
    ASSERT_EQ(table->selectedCells().size(), 1);
    EXPECT_EQ(table->selectedCells()[0], table->cellAt(41, 1));
    // Rows end at 999, so this is refused and the cursor stays where it was.
    EXPECT_FALSE(table->selectRow(1000));
    EXPECT_EQ(dataSet.RecNo(), 42);

    grid->activateWindow();
    grid->setFocus();
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(tree->focusChild(), table->cellAt(41, 1));
    EXPECT_TRUE(table->cellAt(41, 1)->state().focused);
    // The cursor goes to record 43, and the focused child follows it to row 42.
    QTest::keyClick(grid.get(), Qt::Key_Down);
    EXPECT_EQ(tree->focusChild(), table->cellAt(42, 1));
    grid->clearFocus();
    EXPECT_EQ(tree->focusChild(), nullptr);
    EXPECT_FALSE(table->cellAt(41, 1)->state().focused);
}

TEST_F(GridAccessibility, WithoutTitlesTheCellsComeFirstAndAClosedDatasetHasNone) {
    TGridOptions options = grid->Options();
    // Without a title row the offset of three children disappears, and cells have no header to
    // name.
    options.Exclude(dgTitles);
    grid->setOptions(options);
    ASSERT_EQ(tree->childCount(), 1000 * 3);
    EXPECT_EQ(tree->child(0), table->cellAt(0, 0));
    EXPECT_EQ(tree->child(0)->tableCellInterface()->columnHeaderCells().size(), 0);

    // The cell is fetched before closing, to check that an interface still held by a client turns
    // invalid and answers with an empty text.
    QAccessibleInterface *cell = table->cellAt(3, 0);
    dataSet.Close();
    EXPECT_EQ(table->rowCount(), 0);
    EXPECT_EQ(tree->childCount(), 0);
    EXPECT_FALSE(cell->isValid());
    EXPECT_EQ(cell->text(QAccessible::Name), "");
}

}  // namespace
