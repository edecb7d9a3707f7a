#include "listframe/ShownTitle.h"

#include <QCoreApplication>

#include "platform/widgets/ColumnEh.h"

void setShownTitle(TColumnEh *column, const char *context, const char *title) {
    if (column)
        column->Title().setCaption(QCoreApplication::translate(context, title));
}
