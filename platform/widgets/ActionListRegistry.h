#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

#include "platform/widgets/ShortCut.h"

class QWidget;
class TActionList;

// The action lists of one top-level window, in the order the window searches them for a
// pressed key's shortcut. Every action list inside the window takes part: lists that appear
// later (a frame docked into the window) are appended in the order they are found, lists that
// leave the window or die drop out. moveToFront gives a list priority.
//
// A key press in any widget of a window is matched first against the popup menus of the focus
// widget and its parents (their items' shortcuts), then against the window's lists in order;
// the first enabled action with the key's shortcut executes and the key is consumed. When a
// list's first action with that shortcut does not run, the search goes on with the next list.
class TActionListRegistry : public QObject {
    Q_OBJECT
public:
    // The registry of a widget's top-level window; created on first use when `create` is set.
    static TActionListRegistry *of(QWidget *widget, bool create = true);

    int Count();
    TActionList *Items(int index);
    int IndexOf(TActionList *list);
    // Adds a list at the end when it is not there yet.
    void Add(TActionList *list);
    void Remove(TActionList *list);
    void Move(int from, int to);          // both clamped
    void moveToFront(TActionList *list);  // adds the list when it is not there yet
    std::vector<TActionList *> Lists();

    // Matches a shortcut against the window's lists; returns whether an action ran.
    bool IsShortCut(TShortCut shortCut);

    // Installs the key hook on the application (done by `of`).
    static void installKeyHook();

    ~TActionListRegistry() override;

private:
    friend struct std::default_delete<TActionListRegistry>;
    explicit TActionListRegistry(QWidget *window);
    void sync();

    // Not owned. The registry is kept by this library, not by the window, so a window that
    // outlives an unloaded plug-in holds none of the plug-in's objects.
    QPointer<QWidget> m_window;
    std::vector<QPointer<TActionList>> m_lists;
};
