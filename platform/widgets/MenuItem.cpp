/*
 * Maintains a tree of menu entries and turns it into Qt menus on request. Insert and Remove keep
 * three things in step: the parent's ordered list, the item's parent pointer and its QObject
 * parent, which decides ownership. A bound action pushes its changes in through the client
 * callbacks, and a click goes back out through Click. Before a menu is built, InitiateActions
 * refreshes the actions so that fillMenu copies current values.
 */
#include "platform/widgets/MenuItem.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

#include "platform/widgets/EventGuard.h"
#include "platform/widgets/PopupMenu.h"

TMenuItem::TMenuItem(QObject *parent, const QString &name) : QObject(nullptr) {
    setObjectName(name);
    if (auto *item = qobject_cast<TMenuItem *>(parent))
        item->Add(this);
    else if (auto *menu = qobject_cast<TPopupMenu *>(parent); menu && menu->Items())
        menu->Items()->Add(this);
    else
        setParent(parent);
}

TMenuItem::~TMenuItem() {
    if (m_action)
        m_action->removeClient(this);
    // The QObject base deletes the children after m_items is gone. Without this, each child's
    // destructor would try to erase itself from a list that no longer exists.
    for (TMenuItem *item : m_items)
        item->m_parent = nullptr;  // they die with the QObject children
    m_items.clear();
    if (m_parent) {
        auto &siblings = m_parent->m_items;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TMenuItem::setCaption(const QString &caption) {
    m_caption = caption;
}

void TMenuItem::setAction(TAction *action) {
    // Binding the same action again changes nothing, so values the item was given since then
    // survive.
    if (action == m_action)
        return;
    if (m_action)
        m_action->removeClient(this);
    m_action = action;
    if (!m_action)
        return;
    m_action->addClient(this);
    // Binding overwrites whatever the item had before; own values must be set after this call to
    // last.
    m_caption = m_action->Caption();
    m_hint = m_action->Hint();
    m_shortCut = m_action->ShortCut();
    m_enabled = m_action->Enabled();
    m_visible = m_action->Visible();
    m_checked = m_action->Checked();
}

// An item follows a change of its action only while it still shows the action's old value.
void TMenuItem::actionCaptionChanging(const QString &oldValue, const QString &newValue) {
    if (m_caption == oldValue)
        m_caption = newValue;
}

void TMenuItem::actionEnabledChanging(bool oldValue, bool newValue) {
    if (m_enabled == oldValue)
        m_enabled = newValue;
}

void TMenuItem::actionVisibleChanging(bool oldValue, bool newValue) {
    if (m_visible == oldValue)
        m_visible = newValue;
}

void TMenuItem::actionShortCutChanging(TShortCut oldValue, TShortCut newValue) {
    if (m_shortCut == oldValue)
        m_shortCut = newValue;
}

void TMenuItem::actionCheckedChanging(bool oldValue, bool newValue) {
    if (m_checked == oldValue)
        m_checked = newValue;
}

void TMenuItem::actionHintChanging(const QString &oldValue, const QString &newValue) {
    if (m_hint == oldValue)
        m_hint = newValue;
}

void TMenuItem::actionDestroyed() {
    // The values copied from the action stay, and there is no need to unregister from an action
    // that is going away.
    m_action = nullptr;
}

bool TMenuItem::Click() {
    if (!m_enabled)
        return false;
    if (OnClick.assigned()) {
        OnClick(this);
        return true;
    }
    // An assigned OnClick counts as having run whatever it does; here the answer is what Execute
    // reports.
    return m_action && m_action->Execute();
}

TMenuItem *TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem *item) {
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem *item) {
    if (!item || item == this)
        return;
    if (item->m_parent)
        item->m_parent->Remove(item);
    // Clamped after the item has left its old parent, which may be this one. Adding the first of
    // three items again asks for index 3, but two remain, so it goes in at 2, the end.
    index = std::clamp(index, 0, Count());
    m_items.insert(m_items.begin() + index, item);
    item->m_parent = this;
    item->setParent(this);
}

void TMenuItem::Remove(TMenuItem *item) {
    const int index = IndexOf(item);
    if (index < 0)
        return;
    m_items.erase(m_items.begin() + index);
    item->m_parent = nullptr;
    item->setParent(nullptr);
}

int TMenuItem::IndexOf(const TMenuItem *item) const {
    const auto it = std::find(m_items.begin(), m_items.end(), item);
    return it == m_items.end() ? -1 : static_cast<int>(it - m_items.begin());
}

int TMenuItem::MenuIndex() const {
    return m_parent ? m_parent->IndexOf(this) : -1;
}

void TMenuItem::setMenuIndex(int index) {
    if (!m_parent)
        return;
    auto &siblings = m_parent->m_items;
    const int from = m_parent->IndexOf(this);
    // The index is the final position. With three siblings the highest is 2, which is the end of
    // the list once this item has been taken out.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    siblings.erase(siblings.begin() + from);
    siblings.insert(siblings.begin() + index, this);
}

TMenuItem *TMenuItem::Find(const QString &caption) const {
    for (TMenuItem *item : m_items) {
        if (item->Caption() == caption)
            return item;
    }
    return nullptr;
}

TMenuItem *TMenuItem::FindShortCut(TShortCut shortCut) {
    // Items without a shortcut hold scNone too, so searching for it would match the first of them.
    if (shortCut == scNone)
        return nullptr;
    for (TMenuItem *item : m_items) {
        if (item->ShortCut() == shortCut)
            return item;
        if (TMenuItem *found = item->FindShortCut(shortCut))
            return found;
    }
    return nullptr;
}

void TMenuItem::InitiateActions() {
    // Walking a copy of guarded pointers keeps the loop valid even if an update adds, removes or
    // deletes items. The pointer is tested again after Update for the same reason.
    const std::vector<QPointer<TMenuItem>> items(m_items.begin(), m_items.end());
    for (const QPointer<TMenuItem> &item : items) {
        if (!item)
            continue;
        if (TAction *action = item->Action())
            action->Update();
        if (item)
            item->InitiateActions();
    }
}

// The result is a snapshot: later changes to the items do not reach a menu already filled. Each
// clickable entry has its item as the connection's receiver, so a queued click is dropped if the
// item is deleted first.
void TMenuItem::fillMenu(QMenu *menu) {
    for (TMenuItem *item : m_items) {
        if (!item->Visible())
            continue;
        if (item->IsLine()) {
            menu->addSeparator();
            continue;
        }
        // An item with sub-items only opens its submenu; its own OnClick and action are not
        // connected here.
        if (item->Count() > 0) {
            QMenu *submenu = menu->addMenu(item->Caption());
            submenu->setObjectName(item->objectName());
            submenu->setEnabled(item->Enabled());
            item->fillMenu(submenu);
            continue;
        }
        QString text = item->Caption();
        // Qt shows the text after a tab in the shortcut column without registering a key.
        if (item->ShortCut() != scNone)
            text += QLatin1Char('\t') + ShortCutToText(item->ShortCut());
        QAction *entry = menu->addAction(text);
        entry->setObjectName(item->objectName());
        entry->setEnabled(item->Enabled());
        // Only a checked item is checkable, so triggering an unchecked one does not tick it.
        // Triggering a checked entry toggles this QAction, not the item's own state.
        entry->setCheckable(item->Checked());
        entry->setChecked(item->Checked());
        entry->setData(item->Tag());
        entry->setStatusTip(item->Hint());
        if (item->Default()) {
            QFont font = entry->font();
            font.setBold(true);
            entry->setFont(font);
            // A QMenu has one default action: with several default items the last wins, though
            // each is bold.
            menu->setDefaultAction(entry);
        }
        // The click runs once the menu has closed, as the original posts its command.
        QObject::connect(
            entry, &QAction::triggered, item, [item] { GuardEvent([item] { item->Click(); }); },
            Qt::QueuedConnection);
    }
}
