/*
 * Builds the frame's actions and the popup menu that shows them. createActions must run before
 * createMenu, because the menu entries take their caption and behaviour from the actions, and a
 * null action would turn an entry into a separator. The record commands and the table commands sit
 * in separate action lists, and the menu likewise keeps the table commands in its trailing part.
 */
#include "listframe/BaseListFrame.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/MenuItem.h"
#include "platform/widgets/PopupMenu.h"

namespace {

// The list becomes the action's owner; the returned pointer is only for the frame's later use.
TAction *makeAction(TActionList *list, const char *name, const QString &caption, int imageIndex,
                    TShortCut shortCut) {
    auto *action = new TAction(list, QString::fromLatin1(name));
    action->setCaption(caption);
    action->setImageIndex(imageIndex);
    action->setShortCut(shortCut);
    return action;
}

}  // namespace

void TBaseListFrame::createActions() {
    m_actionList = new TActionList(this, QStringLiteral("ActionList1"));
    // These are key codes with modifiers added on top: 16454 is 16384 for Ctrl plus 70, the code
    // of F.
    constexpr TShortCut kIns = 45, kEnter = 13, kDel = 46, kF5 = 116, kCtrlF = 16454;
    m_acAdd = makeAction(m_actionList, "acAdd", QStringLiteral("新建"), 15, kIns);
    m_acOpen = makeAction(m_actionList, "acOpen", QStringLiteral("查看"), 17, kEnter);
    m_acEdit = makeAction(m_actionList, "acEdit", QStringLiteral("编辑"), 8, scNone);
    m_acDel = makeAction(m_actionList, "acDel", QStringLiteral("删除"), 0, kDel);
    m_acUndo = makeAction(m_actionList, "acUndo", QStringLiteral("撤销"), 0, scNone);
    m_acVerify = makeAction(m_actionList, "acVerify", QStringLiteral("复核"), 1, scNone);
    m_acUnVerify = makeAction(m_actionList, "acUnVerify", QStringLiteral("取消复核"), 2, scNone);
    m_acRefresh = makeAction(m_actionList, "acRefresh", QStringLiteral("刷新"), 20, kF5);
    m_acFind = makeAction(m_actionList, "acFind", QStringLiteral("查找"), 17, kCtrlF);
    m_acClose = makeAction(m_actionList, "acClose", QStringLiteral("关闭"), 3, scNone);
    // Ctrl+C and Ctrl+Shift+C copy the current cell; rows take Ctrl+Alt+C, and the shortcut
    // runs before the grid sees the key, so the cell copy does not run over it.
    constexpr TShortCut kCtrlAltC = scCtrl | scAlt | 'C';
    // A list of their own keeps ActionList1 as designed; the frame gives both lists priority.
    m_tableActions = new TActionList(this, QStringLiteral("TableActionList"));
    // Image index -1 lies outside every image list, so the two table commands carry no picture.
    m_acCopyRows = makeAction(m_tableActions, "acCopyRows", QStringLiteral("复制选中行（含标题）"),
                              -1, kCtrlAltC);
    m_acExport = makeAction(m_tableActions, "acExport", QStringLiteral("导出…"), -1, scNone);

    // Hidden at first, yet its entry is the one createMenu marks as default, so a double click on
    // a row is directed to it.
    m_acOpen->setVisible(false);
    // These three get no OnUpdate below, so the state set here holds until other code enables and
    // shows them.
    for (TAction *action : {m_acUndo, m_acVerify, m_acUnVerify}) {
        action->setEnabled(false);
        action->setVisible(false);
    }

    // Adding has no update handler, as it needs no record and must also work in an empty list.
    m_acAdd->OnExecute = {this, &TBaseListFrame::acAddExecute};
    m_acOpen->OnExecute = {this, &TBaseListFrame::acOpenExecute};
    // Opening, editing and deleting share one update handler, which finds out from its sender
    // which action to enable.
    m_acOpen->OnUpdate = {this, &TBaseListFrame::acSelectUpdate};
    m_acEdit->OnExecute = {this, &TBaseListFrame::acEditExecute};
    m_acEdit->OnUpdate = {this, &TBaseListFrame::acSelectUpdate};
    m_acDel->OnExecute = {this, &TBaseListFrame::acDelExecute};
    m_acDel->OnUpdate = {this, &TBaseListFrame::acSelectUpdate};
    m_acUndo->OnExecute = {this, &TBaseListFrame::acUndoExecute};
    m_acVerify->OnExecute = {this, &TBaseListFrame::acVerifyExecute};
    m_acUnVerify->OnExecute = {this, &TBaseListFrame::acUnVerifyExecute};
    m_acRefresh->OnExecute = {this, &TBaseListFrame::acRefreshExecute};
    m_acFind->OnExecute = {this, &TBaseListFrame::acFindExecute};
    m_acFind->OnUpdate = {this, &TBaseListFrame::acFindUpdate};
    m_acClose->OnExecute = {this, &TBaseListFrame::acCloseExecute};
    m_acCopyRows->OnExecute = {this, &TBaseListFrame::acCopyRowsExecute};
    m_acCopyRows->OnUpdate = {this, &TBaseListFrame::acTableUpdate};
    m_acExport->OnExecute = {this, &TBaseListFrame::acExportExecute};
    m_acExport->OnUpdate = {this, &TBaseListFrame::acTableUpdate};
}

void TBaseListFrame::createMenu() {
    m_popupMenu = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    TMenuItem *root = m_popupMenu->Items();
    // root is captured by reference, so pointing it at another item later redirects every
    // following call. A null action asks for a separator, whose caption is a single dash.
    auto add = [&root](const char *name, TAction *action) {
        auto *item = new TMenuItem(nullptr, QString::fromLatin1(name));
        if (action)
            item->setAction(action);
        else
            item->setCaption(QStringLiteral("-"));
        root->Add(item);
        return item;
    };
    // The order of these calls is the order of the entries in the menu.
    m_nacOpen = add("NacOpen", m_acOpen);
    m_nacVerify = add("NacVerify", m_acVerify);
    m_nacSep1 = add("Nac_Sep1", nullptr);
    m_nacAdd = add("NacAdd", m_acAdd);
    m_nacEdit = add("NacEdit", m_acEdit);
    m_nacDel = add("NacDel", m_acDel);
    m_nacUndo = add("NacUndo", m_acUndo);
    m_nacSepCheck = add("Nac_SepCheck", nullptr);
    m_nacUnVerify = add("NacUnVerify", m_acUnVerify);
    m_nacSep2 = add("Nac_Sep2", nullptr);
    m_nacRefresh = add("NacRefresh", m_acRefresh);
    m_nacFind = add("NacFind", m_acFind);
    // The table commands close the menu, below the designed entries and the column menu.
    root = m_popupMenu->TrailingItems();
    // root now names the trailing items, so this and the next two entries go there, though the
    // calls look the same as before.
    m_nacSepTable = add("Nac_SepTable", nullptr);
    m_nacCopyRows = add("NacCopyRows", m_acCopyRows);
    m_nacExport = add("NacExport", m_acExport);

    m_nacOpen->setDefault(true);
    // The two entries above this separator belong to actions that start hidden, so the line would
    // otherwise open the menu with nothing over it.
    m_nacSep1->setVisible(false);
    // The shortcut belongs to the entry alone, as acEdit was made with none.
    m_nacEdit->setShortCut(113);  // F2
    // The entry's wording differs from its action's caption, so it is set after add has attached
    // the action.
    m_nacUndo->setCaption(QStringLiteral("撤回"));
}
