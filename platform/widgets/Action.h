#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include "platform/data/Event.h"
#include "platform/widgets/ShortCut.h"

class TActionList;
class TAction;

// Something that shows an action (a menu item) and follows its properties. The action tells
// its clients before a property changes, with the old value, so a client that has since taken
// a value of its own keeps it.
class TActionClient {
public:
    virtual ~TActionClient();
    virtual void actionCaptionChanging(const QString &oldValue, const QString &newValue) = 0;
    virtual void actionEnabledChanging(bool oldValue, bool newValue) = 0;
    virtual void actionVisibleChanging(bool oldValue, bool newValue) = 0;
    virtual void actionShortCutChanging(TShortCut oldValue, TShortCut newValue) = 0;
    virtual void actionCheckedChanging(bool oldValue, bool newValue) = 0;
    virtual void actionHintChanging(const QString &oldValue, const QString &newValue) = 0;
    virtual void actionDestroyed() = 0;
};

// A command with its caption, shortcut and state. objectName is the component name ("acFind").
// An action created with a TActionList as parent belongs to that list, in creation order.
class TAction : public QObject {
    Q_OBJECT
public:
    explicit TAction(QObject *parent = nullptr, const QString &name = {});
    ~TAction() override;

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QString Hint() const { return m_hint; }
    void setHint(const QString &hint);
    int ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);
    TShortCut ShortCut() const { return m_shortCut; }
    void setShortCut(TShortCut shortCut);
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void setVisible(bool visible);
    bool Checked() const { return m_checked; }
    void setChecked(bool checked);
    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    TActionList *ActionList() const;

    // Runs when the action executes; the sender is the action.
    TEvent<void(QObject *sender)> OnExecute;
    // Brings the action's state up to date: before a menu showing it opens, before it executes,
    // and once whenever the application has handled its pending events.
    TEvent<void(QObject *sender)> OnUpdate;

    bool HasExecute() const { return OnExecute.assigned(); }
    // Updates the action, then runs OnExecute when the action is enabled and has one; returns
    // whether it ran.
    bool Execute();
    // Runs OnUpdate; returns whether there was one.
    bool Update();

    void addClient(TActionClient *client);
    void removeClient(TActionClient *client);

signals:
    void changed();

private:
    friend class TActionList;
    template <typename T, typename Notify>
    void assign(T &field, const T &value, Notify notify);

    QString m_caption;
    QString m_hint;
    int m_imageIndex = -1;
    TShortCut m_shortCut = scNone;
    bool m_enabled = true;
    bool m_visible = true;
    bool m_checked = false;
    int m_tag = 0;
    TActionList *m_list = nullptr;           // Not owned: the list is the parent.
    std::vector<TActionClient *> m_clients;  // Not owned.
};

// Actions in order. Actions are its children (QObject ownership); findChild reaches them by name.
class TActionList : public QObject {
    Q_OBJECT
public:
    explicit TActionList(QObject *parent = nullptr, const QString &name = {});
    ~TActionList() override;

    int Count() const { return static_cast<int>(m_actions.size()); }
    TAction *Items(int index) const;  // nullptr when out of range
    const std::vector<TAction *> &Actions() const { return m_actions; }
    // Takes the action over (reparents it) and appends it; an action of another list leaves it.
    void Add(TAction *action);
    void Remove(TAction *action);  // the action stays alive, without a list
    TAction *Find(const QString &name) const;

    // The first action with this shortcut, nullptr when none.
    TAction *FindShortCut(TShortCut shortCut) const;
    // Executes the first action with the shortcut; returns whether it ran (a disabled one
    // does not run, and the search stops at it, as the original does).
    bool IsShortCut(TShortCut shortCut);

    // Updates every action that has OnUpdate.
    void UpdateActions();

private:
    friend class TAction;
    void attach(TAction *action);
    void detach(TAction *action);
    std::vector<TAction *> m_actions;  // Owned through QObject parentship.
};
