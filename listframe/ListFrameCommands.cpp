/*
 * Carries out the list's commands from menu, shortcut and double click. commandTarget picks the
 * record and runNodeCommand passes it to the owner's event, then reloads if the answer is true.
 * Opening and editing fall back to the current record when multi-selection has nothing picked;
 * deleting, verifying, undoing and unverifying do nothing then, so they act only on a deliberate
 * choice. The update handlers enable actions according to the dataset and the selection.
 */
#include <QCursor>

#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/MenuItem.h"

// The record commands hand one target record to the owner's events and reload when the owner
// reports a change; the frame itself never changes data.

Variant TBaseListFrame::commandTarget(bool fallBackToCurrent) const {
    if (!MultiSelect())
        return GetNodeID();
    // Only the first picked key is used: with 7 and then 3 selected, the command acts on 7 alone.
    if (m_selectedNodes->Count() > 0)
        return m_selectedNodes->Get(0);
    return fallBackToCurrent ? GetNodeID() : Variant::null();
}

// An event without a handler, or a target that is null or empty, ends the command with no call and
// no reload.
void TBaseListFrame::runNodeCommand(const TEditNodeEvent &event, bool fallBackToCurrent) {
    if (!event.assigned())
        return;
    const Variant target = commandTarget(fallBackToCurrent);
    if (target.isNullOrEmpty())
        return;
    if (event(target))
        RefreshData(target);
}

void TBaseListFrame::acAddExecute(QObject * /*sender*/) {
    if (!m_onAddNode.assigned())
        return;
    // A record yet to be made has no key, so the event starts from null, and whatever nodeID holds
    // afterwards goes to the reload.
    Variant nodeID = Variant::null();
    if (m_onAddNode(nodeID))
        RefreshData(nodeID);
}

void TBaseListFrame::acOpenExecute(QObject * /*sender*/) {
    if (!m_onOpenNode.assigned())
        return;
    const Variant target = commandTarget(true);
    if (!target.isNullOrEmpty())
        m_onOpenNode(target);  // viewing changes nothing: no reload, whatever the answer
}

void TBaseListFrame::acEditExecute(QObject * /*sender*/) {
    runNodeCommand(m_onEditNode, true);
}

void TBaseListFrame::acDelExecute(QObject * /*sender*/) {
    runNodeCommand(m_onDelNode, false);
}

void TBaseListFrame::acVerifyExecute(QObject * /*sender*/) {
    runNodeCommand(m_onVerifyNode, false);
}

void TBaseListFrame::acUndoExecute(QObject * /*sender*/) {
    runNodeCommand(m_onUndoNode, false);
}

void TBaseListFrame::acUnVerifyExecute(QObject * /*sender*/) {
    runNodeCommand(m_onUnVerifyNode, false);
}

void TBaseListFrame::acRefreshExecute(QObject * /*sender*/) {
    RefreshData();
}

void TBaseListFrame::acCloseExecute(QObject * /*sender*/) {
    QWidget *form = window();
    // window() returns the frame itself when no form holds it, and then there is nothing to close.
    if (form != this)
        form->close();
}

void TBaseListFrame::acSelectUpdate(QObject *sender) {
    auto *action = qobject_cast<TAction *>(sender);
    if (!action)
        return;
    const TDataSet *dataSet = m_dsData->DataSet();
    // With multi-selection on, at least one row must be picked, and an action without an execute
    // handler stays disabled.
    action->setEnabled(dataSet && dataSet->Active() && !dataSet->IsEmpty() &&
                       action->HasExecute() && !(MultiSelect() && m_selectedNodes->Count() == 0));
}

void TBaseListFrame::acFindUpdate(QObject * /*sender*/) {
    const TDataSet *dataSet = m_dsData->DataSet();
    m_acFind->setEnabled(dataSet && dataSet->Active() && !dataSet->IsEmpty() && FindEnabled());
}

// The entry's action comes first, then its own click handler, and the frame's action only if the
// entry has neither.
void TBaseListFrame::runMenuDefault(TMenuItem *item, TAction *fallback) {
    if (TAction *action = item->Action())
        action->Execute();
    else if (item->OnClick.assigned())
        item->OnClick(item);
    else
        fallback->Execute();
}

void TBaseListFrame::GridListDblClick(TDBGridEh *sender) {
    // The event brings no position, so the cell is worked out from where the mouse is now, turned
    // from screen into grid coordinates.
    const QPoint point = sender->mapFromGlobal(QCursor::pos());
    const TGridCoord cell = sender->MouseCoord(point.x(), point.y());
    // With titles shown, row 0 is the title row and data starts at 1, so a double click on a title
    // runs no command.
    const int firstDataRow = sender->Options().Contains(dgTitles) ? 1 : 0;
    if (cell.X < 0 || cell.Y < firstDataRow)
        return;
    // The menu's default mark decides what a double click does, so moving the mark to another of
    // these two entries changes both together.
    if (m_nacEdit->Default())
        runMenuDefault(m_nacEdit, m_acEdit);
    if (m_nacOpen->Default())
        runMenuDefault(m_nacOpen, m_acOpen);
}
