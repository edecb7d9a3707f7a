/*
 * Sets up grid columns from a table in code, looking each title up through Qt's translation at
 * call time, so a later language change needs another call.
 */
#include "listframe/ShownTitle.h"

#include <QCoreApplication>

#include "listframe/BaseListFrame.h"
#include "platform/widgets/ColumnEh.h"

void setShownTitle(TColumnEh *column, const char *context, const char *title) {
    // Qt gives the source text back when it finds no translation.
    if (column)
        column->Title().setCaption(QCoreApplication::translate(context, title));
}

void applyShownColumns(TBaseListFrame *frame, const char *context,
                       std::initializer_list<TShownColumn> columns) {
    for (const TShownColumn &c : columns) {
        TColumnEh *column = frame->FindColumn(c.field, true);
        frame->ApplyColumnSpec(column, c.spec);
        setShownTitle(column, context, c.title);
    }
}
