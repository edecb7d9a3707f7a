/*
 * Answers assistive technology's questions about the grid as a table of title cells and data
 * cells. The factory gives Qt a TGridAccessible for a grid; that object makes TGridCellAccessible
 * children on request and keeps their ids, while Qt's registry holds the objects. Both read
 * through a TGridTable, which asks the live grid at each question, so text and counts are not
 * stored. Children are numbered along the title row first, then record by record, and child(),
 * indexOfChild() and announceCurrentCell() must agree on that numbering.
 */
#include "platform/widgets/DBGridEhAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include "platform/widgets/DBGridEh.h"

namespace {

// Data cells a screen reader walked through are kept up to this many; past it the cache starts
// afresh, so a walk over a million records holds no million interfaces.
constexpr qsizetype kMaxCachedCells = 4096;

// Rows and columns as assistive technology counts them: rows from 0 over the dataset's
// records, columns from 0 over the visible columns.
class TGridTable {
public:
    explicit TGridTable(TDBGridEh *grid) : m_grid(grid) {}

    TDBGridEh *grid() const { return m_grid; }
    bool alive() const { return !m_grid.isNull(); }
    bool titles() const { return alive() && m_grid->Options().Contains(dgTitles); }
    int rowCount() const {
        TDataSet *dataSet = alive() ? m_grid->ActiveDataSet() : nullptr;
        if (!dataSet)
            return 0;
        // The cap of 33,554,431 rows keeps child numbers inside an int: with a title row and 63
        // columns, 33,554,432 * 63 is 2,113,929,216, still below INT_MAX.
        return static_cast<int>(std::min<std::int64_t>(dataSet->RecordCount(), INT_MAX / 64));
    }
    int columnCount() const { return static_cast<int>(visibleColumns().size()); }
    // The grid column's Index of visible column `column`, -1 when there is none.
    int dataColumn(int column) const {
        // With three grid columns and the middle one hidden, the list is {0, 2}: visible column 1
        // gives grid column 2, visible column 2 gives -1.
        const std::vector<int> visible = visibleColumns();
        return column >= 0 && column < static_cast<int>(visible.size())
                   ? visible[static_cast<std::size_t>(column)]
                   : -1;
    }
    // The inverse of dataColumn(); a hidden column gives -1.
    int visibleIndexOf(int dataColumn) const {
        const std::vector<int> visible = visibleColumns();
        const auto found = std::find(visible.begin(), visible.end(), dataColumn);
        return found == visible.end() ? -1 : static_cast<int>(found - visible.begin());
    }
    // Null for a column out of range and also once the grid is gone: the visible list is empty
    // then, so m_grid is not dereferenced.
    TColumnEh *column(int column) const {
        const int index = dataColumn(column);
        return index < 0 ? nullptr : m_grid->Columns().Items(index);
    }
    // -1 without a current record.
    int currentRow() const {
        TDataSet *dataSet = alive() ? m_grid->ActiveDataSet() : nullptr;
        // RecNo() counts from 1, rows from 0.
        return dataSet && !dataSet->IsEmpty() ? static_cast<int>(dataSet->RecNo() - 1) : -1;
    }
    int currentColumn() const { return alive() ? visibleIndexOf(m_grid->SelectedIndex()) : -1; }

    QString cellText(int row, int col) const {
        TColumnEh *c = column(col);
        TDataSet *dataSet = alive() ? m_grid->ActiveDataSet() : nullptr;
        if (!c || !dataSet || row < 0 || row >= rowCount())
            return {};
        // The scope makes record row + 1 the active one, so the text must be read while the scope
        // lives. This reads a row without setRecNo(), which is how selectRow() moves the current
        // record.
        TActiveRecordScope scope(*dataSet, row + 1);
        return c->DisplayText();
    }
    // Reads the record the way cellText() does; a cell that does not exist counts as unchecked.
    TCheckBoxState checkState(int row, int col) const {
        TColumnEh *c = column(col);
        TDataSet *dataSet = alive() ? m_grid->ActiveDataSet() : nullptr;
        if (!c || !dataSet || row < 0 || row >= rowCount())
            return cbUnchecked;
        TActiveRecordScope scope(*dataSet, row + 1);
        return c->CheckState();
    }
    // In screen coordinates; empty for a cell that is not on screen. Row -1 is the title row.
    QRect cellRect(int row, int col) const {
        const int index = dataColumn(col);
        if (index < 0)
            return {};
        const int titleRows = titles() ? 1 : 0;
        int gridRow = 0;
        if (row >= 0) {
            // With record 11 on top, row 12 is record 13 and lies at offset 2; a title row pushes
            // it to grid row 3. A negative offset is above the view, one of VisibleRowCount() or
            // more is below it.
            const std::int64_t offset = row + 1 - m_grid->TopRecNo();
            if (offset < 0 || offset >= m_grid->VisibleRowCount())
                return {};
            gridRow = static_cast<int>(offset) + titleRows;
        } else if (!titleRows) {
            return {};
        }
        const QRect local = m_grid->CellRect(m_grid->DataColToGridCol(index), gridRow);
        // An empty rectangle is passed on as empty, without a global position, because state()
        // takes emptiness to mean the cell is out of sight.
        return local.isEmpty() ? QRect()
                               : QRect(m_grid->mapToGlobal(local.topLeft()), local.size());
    }

private:
    // Rebuilt at each call, so hiding or showing a column needs no notice here. A grid that is
    // gone gives an empty list, which makes columnCount() 0 and dataColumn() -1.
    std::vector<int> visibleColumns() const {
        std::vector<int> visible;
        if (!alive())
            return visible;
        const TDBGridColumnsEh &columns = m_grid->Columns();
        for (int i = 0; i < columns.Count(); ++i) {
            if (columns.Items(i)->Visible())
                visible.push_back(i);
        }
        return visible;
    }

    // Turns null when the grid is destroyed, so an interface that outlives the grid can still be
    // asked; alive() is the test to make before using it.
    QPointer<TDBGridEh> m_grid;
};

// A title cell (row -1) or a data cell, answering from the grid at each question.
class TGridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // The position is not checked here: the table may shrink after the cell is made, so isValid()
    // compares it with the counts of the moment.
    TGridCellAccessible(TDBGridEh *grid, int row, int column)
        : m_table(grid), m_row(row), m_column(column) {}

    bool isValid() const override {
        return m_table.alive() && m_column < m_table.columnCount() &&
               (m_row < 0 ? m_table.titles() : m_row < m_table.rowCount());
    }
    // A cell has no QObject behind it; Qt finds it by the id that registerAccessibleInterface()
    // gave out.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override {
        return m_table.alive() ? m_table.grid()->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override {
        return m_table.alive() ? QAccessible::queryAccessibleInterface(m_table.grid()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        // Just the name is answered; other kinds of text, and cells whose row or column has gone,
        // give an empty string.
        if (t != QAccessible::Name || !isValid())
            return {};
        if (m_row < 0)
            return m_table.column(m_column)->Title().Caption();
        return m_table.cellText(m_row, m_column);
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return isValid() ? m_table.cellRect(m_row, m_column) : QRect(); }
    QAccessible::Role role() const override {
        return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        state.readOnly = true;
        // A valid cell may be scrolled out of view; it still exists for the reader but has no
        // rectangle.
        state.invisible = rect().isEmpty();
        if (m_row < 0)
            return state;
        state.selectable = true;
        state.focusable = true;
        state.selected = isSelected();
        // The current cell stays selected when the grid loses the focus, but is no longer focused.
        state.focused = state.selected && m_table.grid()->hasFocus();
        if (m_table.column(m_column)->Checkboxes()) {
            state.checkable = true;
            const TCheckBoxState check = m_table.checkState(m_row, m_column);
            state.checked = check == cbChecked;
            state.checkStateMixed = check == cbGrayed;
        }
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override {
        // A title cell is refused, as its row -1 is no row of the table. The cast to the base
        // class has to come before the conversion to void *, because the two bases lie at
        // different addresses in the object.
        if (type == QAccessible::TableCellInterface && m_row >= 0)
            return static_cast<QAccessibleTableCellInterface *>(this);
        return nullptr;
    }

    bool isSelected() const override {
        // The test for row 0 or more matters: currentRow() is -1 without a current record, which
        // would otherwise match a title cell.
        return m_row >= 0 && m_row == m_table.currentRow() && m_column == m_table.currentColumn();
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override {
        QAccessibleInterface *grid = parent();
        if (!grid || !m_table.titles())
            return {};
        // The title cells are the first children, so the header of column 2 is child 2.
        return {grid->child(m_column)};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    TGridTable m_table;
    int m_row;
    int m_column;
};

// The table's interface, and the one place where cells are made. Its cells live in Qt's registry,
// but this object decides when they are deleted, through forgetCells().
class TGridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit TGridAccessible(TDBGridEh *grid)
        : QAccessibleWidget(grid, QAccessible::Table), m_table(grid) {}
    ~TGridAccessible() override { forgetCells(); }

    void *interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override {
        // Three records under a title row with four columns make (3 + 1) * 4 = 16 children.
        return (m_table.rowCount() + titleRows()) * m_table.columnCount();
    }
    QAccessibleInterface *child(int index) const override {
        const int columns = m_table.columnCount();
        if (index < 0 || index >= childCount() || columns == 0)
            return nullptr;
        // With titles and four columns, child 6 is row 6 / 4 - 1 = 0, column 6 % 4 = 2; children 0
        // to 3 come out as row -1, the titles.
        return cell(index / columns - titleRows(), index % columns);
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        if (!child || !child->isValid())
            return -1;
        for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it) {
            // Compared by pointer before the cast: an interface found in m_cells is known to be a
            // TGridCellAccessible, while one from elsewhere gets -1.
            if (QAccessible::accessibleInterface(it.value()) == child) {
                const auto *cell = static_cast<const TGridCellAccessible *>(child);
                return (cell->rowIndex() + titleRows()) * m_table.columnCount() +
                       cell->columnIndex();
            }
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        // Qt asks in screen coordinates, MouseCoord() takes the grid's own.
        const QPoint local = grid()->mapFromGlobal(QPoint(x, y));
        const TGridCoord at = grid()->MouseCoord(local.x(), local.y());
        const int column = m_table.visibleIndexOf(grid()->GridColToDataCol(at.X));
        if (column < 0)
            return nullptr;
        if (titleRows() && at.Y == 0)
            return cell(-1, column);
        // A record number of 0 or less means there is no record at that height.
        const std::int64_t recNo = grid()->RowRecNo(at.Y);
        return recNo > 0 ? cell(static_cast<int>(recNo - 1), column) : nullptr;
    }
    QAccessibleInterface *focusChild() const override {
        return grid()->hasFocus() ? cellAt(m_table.currentRow(), m_table.currentColumn()) : nullptr;
    }

    // The table interface.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    // Checks the range, which cell() does not, and takes data rows alone: -1 for "no current
    // record" gives null here instead of a title cell.
    QAccessibleInterface *cellAt(int row, int column) const override {
        if (row < 0 || row >= m_table.rowCount() || column < 0 || column >= m_table.columnCount())
            return nullptr;
        return cell(row, column);
    }
    int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
    QList<QAccessibleInterface *> selectedCells() const override {
        QAccessibleInterface *current = cellAt(m_table.currentRow(), m_table.currentColumn());
        return current ? QList<QAccessibleInterface *>{current} : QList<QAccessibleInterface *>{};
    }
    QString columnDescription(int column) const override {
        TColumnEh *c = m_table.column(column);
        return c ? c->Title().Caption() : QString();
    }
    int columnCount() const override { return m_table.columnCount(); }
    QString rowDescription(int) const override { return {}; }
    int rowCount() const override { return m_table.rowCount(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return m_table.currentRow() >= 0 ? 1 : 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        const int row = m_table.currentRow();
        return row >= 0 ? QList<int>{row} : QList<int>{};
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return row >= 0 && row == m_table.currentRow(); }
    // Selecting a row makes its record current, as a click on it does.
    bool selectRow(int row) override {
        TDataSet *dataSet = grid()->ActiveDataSet();
        if (!dataSet || row < 0 || row >= m_table.rowCount())
            return false;
        // Rows count from 0, record numbers from 1.
        dataSet->setRecNo(row + 1);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // Cells are dropped whatever the change was; later questions make new ones.
    void modelChange(QAccessibleTableModelChangeEvent *) override { forgetCells(); }

private:
    TDBGridEh *grid() const { return static_cast<TDBGridEh *>(widget()); }
    int titleRows() const { return m_table.titles() ? 1 : 0; }

    QAccessibleInterface *cell(int row, int column) const {
        // Row and column share one key, the column in the low 20 bits: row 2, column 3 gives 2 *
        // 1,048,576 + 3 = 2,097,155. Columns must stay below 1,048,576 for keys to remain
        // distinct.
        const qint64 key = (static_cast<qint64>(row) << 20) ^ column;
        if (const auto found = m_cells.constFind(key); found != m_cells.constEnd())
            return QAccessible::accessibleInterface(*found);
        // The clearing comes before the new cell is made, so that the cell about to be returned is
        // not deleted with the rest.
        if (m_cells.size() >= kMaxCachedCells)
            forgetCells();
        auto *item = new TGridCellAccessible(grid(), row, column);
        m_cells.insert(key, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    // Deletes the cell objects themselves, so a pointer got from cell() is good only until the
    // next call of this.
    void forgetCells() const {
        for (const QAccessible::Id id : std::as_const(m_cells))
            QAccessible::deleteAccessibleInterface(id);
        m_cells.clear();
    }

    TGridTable m_table;
    // Mutable because Qt's questions are const methods, yet answering them may make or drop cells.
    mutable QHash<qint64, QAccessible::Id> m_cells;
};

struct FactoryRegistration {
    FactoryRegistration() { QAccessible::installFactory(gridAccessibleFactory); }
    ~FactoryRegistration() { QAccessible::removeFactory(gridAccessibleFactory); }
};

}  // namespace

// The class name is ignored and the cast decides, so classes derived from the grid are served too.
// Null leaves other objects to the other factories.
QAccessibleInterface *gridAccessibleFactory(const QString &, QObject *object) {
    if (auto *grid = qobject_cast<TDBGridEh *>(object))
        return new TGridAccessible(grid);
    return nullptr;
}

void announceCurrentCell(TDBGridEh *grid) {
    if (!grid->hasFocus())
        return;
    const TGridTable table(grid);
    const int row = table.currentRow();
    const int column = table.currentColumn();
    // Nothing is announced without a current record or when the selected column is hidden.
    if (row < 0 || column < 0)
        return;
    QAccessibleEvent event(grid, QAccessible::Focus);
    // Must equal the number child() decodes: with titles and four columns, row 0, column 2 is (0 +
    // 1) * 4 + 2 = 6.
    event.setChild((row + (table.titles() ? 1 : 0)) * table.columnCount() + column);
    QAccessible::updateAccessibility(&event);
}

void ensureGridAccessibility() {
    // Built at the first call; later calls find it there and do not install the factory again.
    static FactoryRegistration registration;
}
