#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// Makes the data grid a table to assistive technology: a QAccessible::Table with the table
// interface, whose rows are the dataset's records in the grid's order and whose columns are the
// grid's visible columns; its children are the title cells (when the grid shows titles), then
// the data cells row by row, each named by the text the grid shows in it. The current record
// is the selected row, the current cell the selected and focused one; selecting a row makes its
// record current.
//
// The factory is installed when the first grid is made and removed when this library is
// unloaded, so Qt never calls into code that is gone.
void ensureGridAccessibility();

class TDBGridEh;
// Tells assistive technology that the focused cell is now the current one (the current record's
// cell in the selected column), when the grid has the focus.
void announceCurrentCell(TDBGridEh *grid);

QAccessibleInterface *gridAccessibleFactory(const QString &className, QObject *object);
