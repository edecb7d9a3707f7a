#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include "platform/data/Event.h"
#include "platform/widgets/MenuItem.h"

class QMenu;

// A context menu: a tree of TMenuItem under Items(). Each time it pops up it raises OnPopup,
// updates the actions of its items, and builds a fresh QMenu from the items as they are then.
class TPopupMenu : public QObject {
    Q_OBJECT
public:
    explicit TPopupMenu(QObject *parent = nullptr, const QString &name = {});
    ~TPopupMenu() override;

    // The root item; its sub-items are the menu's entries.
    TMenuItem *Items() const { return m_items; }
    // Entries shown after all of Items()' (and after whatever is appended there later): a
    // frame's own commands that keep the designed menu as it is.
    TMenuItem *TrailingItems() const { return m_trailing; }

    // The control the menu was last opened for.
    QWidget *PopupComponent() const { return m_popupComponent; }
    void setPopupComponent(QWidget *component) { m_popupComponent = component; }

    // Raised first at each opening, with the menu as sender; a plain event, so a frame can
    // save the handler there and chain to it.
    TEvent<void(QObject *sender)> OnPopup;

    // Raises OnPopup, updates the items' actions and builds the QMenu (owned by the caller, or
    // by `parent` when given). The items' triggered entries run Click.
    QMenu *BuildMenu(QWidget *parent = nullptr);
    // Builds the menu for `component` and shows it at a screen position; it deletes itself
    // when closed. Returns the shown menu.
    QMenu *Popup(QPoint globalPos, QWidget *component = nullptr);

    // Runs the item whose shortcut this is when it is enabled; returns whether it ran.
    bool IsShortCut(TShortCut shortCut);

    // The menu attached to a widget (through TDBGridEh::setPopupMenu or attach), or nullptr.
    static TPopupMenu *attachedTo(const QWidget *widget);
    static void attach(QWidget *widget, TPopupMenu *menu);  // nullptr detaches

private:
    TMenuItem *m_items = nullptr;                // Owned (child).
    TMenuItem *m_trailing = nullptr;             // Owned (child).
    QPointer<QWidget> m_popupComponent;          // Not owned.
    QList<QPointer<QWidget>> m_attachedWidgets;  // Not owned: where attach() put this menu.
};
