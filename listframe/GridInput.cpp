#include <QClipboard>
#include <QGuiApplication>

#include "listframe/BaseListFrame.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/ActionListRegistry.h"
#include "platform/widgets/DBGridEh.h"

void TBaseListFrame::DBGridEh1KeyDown(TDBGridEh *sender, int &key, TShiftState shift) {
    if (SelectionKey(key, shift)) {
        key = 0;
        return;
    }
    // The key is left for the grid too.
    if (!shift.Contains(ssCtrl) || key != Qt::Key_C)
        return;
    const TField *field = sender->SelectedField();
    if (!field)
        return;
    const TColumnEh *column = FindColumn(field->FieldName(), true);
    QGuiApplication::clipboard()->setText(column->DisplayText());
}

void TBaseListFrame::SetZOrder(bool topMost) {
    if (!topMost) {
        lower();
        return;
    }
    raise();
    if (isVisible() && isEnabled())
        setFocus(Qt::OtherFocusReason);
    moveActionListsToFront();
}

void TBaseListFrame::moveActionListsToFront() {
    if (window() == this)
        return;  // not inside a form
    TActionListRegistry *registry = TActionListRegistry::of(this, true);
    // The window tries its lists in order for a pressed shortcut: this frame's go first.
    for (int i = 1; i < registry->Count(); ++i) {
        TActionList *list = registry->Items(i);
        if (list && list->parent() == this)
            registry->Move(i, 0);
    }
}
