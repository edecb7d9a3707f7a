#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include "platform/data/Event.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/ShortCut.h"

class QMenu;
class QAction;

// A menu entry. objectName is its component name ("NacFind"); it is a QObject child of the item
// (or menu) it stands in, so findChild reaches every item of a menu by name.
//
// Bound to an action, it takes the action's caption, shortcut, enabled, visible and checked
// state when bound, and then follows each change as long as it still shows the action's old
// value: an item given its own caption ("撤回" over "撤销") or shortcut (F2) keeps it, an item
// hidden by its owner stays hidden. A caption of "-" makes a separator.
class TMenuItem : public QObject, public TActionClient {
    Q_OBJECT
public:
    explicit TMenuItem(QObject *parent = nullptr, const QString &name = {});
    ~TMenuItem() override;

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    bool IsLine() const { return m_caption == QLatin1String("-"); }
    QString Hint() const { return m_hint; }
    void setHint(const QString &hint) { m_hint = hint; }
    TShortCut ShortCut() const { return m_shortCut; }
    void setShortCut(TShortCut shortCut) { m_shortCut = shortCut; }
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool Visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    bool Checked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }
    // The default entry is shown in bold (and is what a double-click runs, for whoever asks).
    bool Default() const { return m_default; }
    void setDefault(bool isDefault) { m_default = isDefault; }
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    TAction *Action() const { return m_action; }
    void setAction(TAction *action);  // nullptr unbinds; the item keeps the values it has

    // Runs for a click (in place of the action, when both are there).
    TEvent<void(QObject *sender)> OnClick;
    // When enabled: runs OnClick when it is assigned, else executes the action. Returns whether
    // something ran.
    bool Click();

    // Sub-items in order.
    int Count() const { return static_cast<int>(m_items.size()); }
    TMenuItem *Items(int index) const;  // nullptr when out of range
    const std::vector<TMenuItem *> &ItemList() const { return m_items; }
    void Add(TMenuItem *item);                // takes the item over (QObject parent), at the end
    void Insert(int index, TMenuItem *item);  // index clamped
    void Remove(TMenuItem *item);             // the caller owns it afterwards
    int IndexOf(const TMenuItem *item) const;
    TMenuItem *Parent() const { return m_parent; }
    // Position among the parent's items; -1 without a parent.
    int MenuIndex() const;
    void setMenuIndex(int index);
    // The sub-item with this caption (exact, "&" marks included), nullptr when none.
    TMenuItem *Find(const QString &caption) const;

    // The first item at any depth whose shortcut this is (visible or not).
    TMenuItem *FindShortCut(TShortCut shortCut);
    // Updates the actions of this item and its sub-items (recursively).
    void InitiateActions();

    // Appends the visible sub-items to a Qt menu: separators, submenus, the default item bold,
    // the shortcut shown as text (the key itself is handled by the window, so that Enter keeps
    // working inside the open menu); a triggered entry calls Click on the next turn of the
    // event loop.
    void fillMenu(QMenu *menu);

private:
    void actionCaptionChanging(const QString &oldValue, const QString &newValue) override;
    void actionEnabledChanging(bool oldValue, bool newValue) override;
    void actionVisibleChanging(bool oldValue, bool newValue) override;
    void actionShortCutChanging(TShortCut oldValue, TShortCut newValue) override;
    void actionCheckedChanging(bool oldValue, bool newValue) override;
    void actionHintChanging(const QString &oldValue, const QString &newValue) override;
    void actionDestroyed() override;

    QString m_caption;
    QString m_hint;
    TShortCut m_shortCut = scNone;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_checked = false;
    bool m_default = false;
    int m_tag = 0;
    TAction *m_action = nullptr;       // Not owned; clears itself when the action goes.
    TMenuItem *m_parent = nullptr;     // Not owned.
    std::vector<TMenuItem *> m_items;  // Owned through QObject parentship.
};
