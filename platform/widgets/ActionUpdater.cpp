/*
 * Runs the OnUpdate handlers of the registered actions from the event loop. A filter on the
 * application object starts a zero timer when events arrive, so a burst of events leads to one
 * pass instead of one per event. The pass walks the actions that add and remove keep in one shared
 * instance.
 */
#include "platform/widgets/ActionUpdater.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

#include "platform/widgets/Action.h"
#include "platform/widgets/EventGuard.h"
#include "platform/widgets/LibraryOwned.h"

namespace {

TLibraryOwned<ActionUpdater> &instanceHolder() {
    static TLibraryOwned<ActionUpdater> holder;
    return holder;
}

}  // namespace

ActionUpdater::ActionUpdater() : QObject(QCoreApplication::instance()) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ActionUpdater::updateAll);
    QCoreApplication::instance()->installEventFilter(this);
}

ActionUpdater *ActionUpdater::instance() {
    TLibraryOwned<ActionUpdater> &holder = instanceHolder();
    if (!holder.get() && QCoreApplication::instance())
        holder.reset(new ActionUpdater());
    return holder.get();
}

void ActionUpdater::add(TAction *action) {
    if (ActionUpdater *updater = instance())
        updater->m_actions.push_back(action);
}

void ActionUpdater::remove(TAction *action) {
    // Reads the holder directly, since instance() could create an updater just to remove an action
    // from it.
    if (ActionUpdater *updater = instanceHolder().get()) {
        auto &actions = updater->m_actions;
        actions.erase(std::remove(actions.begin(), actions.end(), action), actions.end());
    }
}

bool ActionUpdater::eventFilter(QObject *watched, QEvent *) {
    // The timer's own events and those raised by handlers during a pass must not start it, or each
    // pass would cause the next.
    if (watched != &m_timer && !m_running && !m_timer.isActive())
        m_timer.start();
    return false;
}

void ActionUpdater::updateAll() {
    m_running = true;
    // A handler may delete actions: walk guarded copies.
    std::vector<QPointer<TAction>> actions;
    actions.reserve(m_actions.size());
    for (TAction *action : m_actions) {
        if (action->OnUpdate.assigned())
            actions.emplace_back(action);
    }
    for (const QPointer<TAction> &action : actions) {
        if (action)
            GuardEvent([&] { action->Update(); });
    }
    m_running = false;
}
