#include "listframe/BaseListFrame.h"

// The record commands hand the target record to the owner's events; until that workflow is
// built, every command but refresh does nothing, and the update handlers leave the actions in
// their initial states.

void TBaseListFrame::acRefreshExecute(QObject * /*sender*/) {
    RefreshData();
}

void TBaseListFrame::acAddExecute(QObject * /*sender*/) {}
void TBaseListFrame::acOpenExecute(QObject * /*sender*/) {}
void TBaseListFrame::acEditExecute(QObject * /*sender*/) {}
void TBaseListFrame::acDelExecute(QObject * /*sender*/) {}
void TBaseListFrame::acUndoExecute(QObject * /*sender*/) {}
void TBaseListFrame::acVerifyExecute(QObject * /*sender*/) {}
void TBaseListFrame::acUnVerifyExecute(QObject * /*sender*/) {}
void TBaseListFrame::acCloseExecute(QObject * /*sender*/) {}
void TBaseListFrame::acSelectUpdate(QObject * /*sender*/) {}
void TBaseListFrame::acFindUpdate(QObject * /*sender*/) {}
void TBaseListFrame::GridListDblClick(TDBGridEh * /*sender*/) {}
