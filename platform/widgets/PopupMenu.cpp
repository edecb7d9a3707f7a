#include "platform/widgets/PopupMenu.h"

#include <QMenu>
#include <QVariant>
#include <QWidget>

#include "platform/widgets/ActionListRegistry.h"

namespace {

constexpr const char *kAttachedMenu = "qvPopupMenu";

}  // namespace

TPopupMenu::TPopupMenu(QObject *parent, const QString &name) : QObject(parent) {
    setObjectName(name);
    m_items = new TMenuItem(this);
    // Made before it has a parent: a new item given the menu as parent joins Items().
    m_trailing = new TMenuItem(nullptr);
    m_trailing->setParent(this);
}

TPopupMenu::~TPopupMenu() {
    for (const QPointer<QWidget> &widget : m_attachedWidgets) {
        if (widget && attachedTo(widget) == this)
            widget->setProperty(kAttachedMenu, QVariant());
    }
}

QMenu *TPopupMenu::BuildMenu(QWidget *parent) {
    OnPopup(this);
    m_items->InitiateActions();
    m_trailing->InitiateActions();
    auto *menu = new QMenu(parent);
    menu->setObjectName(objectName());
    m_items->fillMenu(menu);
    m_trailing->fillMenu(menu);
    return menu;
}

QMenu *TPopupMenu::Popup(QPoint globalPos, QWidget *component) {
    if (component)
        m_popupComponent = component;
    QMenu *menu = BuildMenu(component);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    return menu;
}

bool TPopupMenu::IsShortCut(TShortCut shortCut) {
    TMenuItem *item = m_items->FindShortCut(shortCut);
    if (!item)
        item = m_trailing->FindShortCut(shortCut);
    if (!item)
        return false;
    if (TAction *action = item->Action())
        action->Update();
    return item->Click();
}

TPopupMenu *TPopupMenu::attachedTo(const QWidget *widget) {
    if (!widget)
        return nullptr;
    return qobject_cast<TPopupMenu *>(widget->property(kAttachedMenu).value<QObject *>());
}

void TPopupMenu::attach(QWidget *widget, TPopupMenu *menu) {
    if (!widget)
        return;
    if (TPopupMenu *previous = attachedTo(widget))
        previous->m_attachedWidgets.removeAll(widget);
    // A plain QObject pointer, whose variant type is Qt's own: a QPointer in a variant would
    // register its type from this library, and Qt would keep that registration after an
    // unload. The menu clears what it is attached to as it goes.
    widget->setProperty(kAttachedMenu, menu ? QVariant::fromValue<QObject *>(menu) : QVariant());
    if (menu) {
        menu->m_attachedWidgets.removeAll(nullptr);
        menu->m_attachedWidgets.append(widget);
        TActionListRegistry::installKeyHook();
    }
}
