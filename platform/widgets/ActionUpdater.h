#pragma once

#include <QObject>
#include <QTimer>
#include <vector>

class TAction;

// The application's idle pass over the actions' OnUpdate handlers: after events have been
// handled, a zero timer runs one pass; the pass itself schedules nothing, so an idle
// application stays idle.
class ActionUpdater : public QObject {
public:
    static ActionUpdater *instance();  // nullptr without an application object
    static void add(TAction *action);
    static void remove(TAction *action);

    // One pass now.
    void updateAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ActionUpdater();
    QTimer m_timer;
    bool m_running = false;
    std::vector<TAction *> m_actions;  // Not owned; actions remove themselves.
};
