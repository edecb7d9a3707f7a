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
}

TPopupMenu::~TPopupMenu() = default;

QMenu *TPopupMenu::BuildMenu(QWidget *parent) {
    OnPopup(this);
    m_items->InitiateActions();
    auto *menu = new QMenu(parent);
    menu->setObjectName(objectName());
    m_items->fillMenu(menu);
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
        return false;
    if (TAction *action = item->Action())
        action->Update();
    return item->Click();
}

TPopupMenu *TPopupMenu::attachedTo(const QWidget *widget) {
    if (!widget)
        return nullptr;
    const QVariant value = widget->property(kAttachedMenu);
    return value.isValid() ? qobject_cast<TPopupMenu *>(value.value<QPointer<QObject>>().data())
                           : nullptr;
}

void TPopupMenu::attach(QWidget *widget, TPopupMenu *menu) {
    if (!widget)
        return;
    widget->setProperty(kAttachedMenu,
                        menu ? QVariant::fromValue(QPointer<QObject>(menu)) : QVariant());
    if (menu)
        TActionListRegistry::installKeyHook();
}
