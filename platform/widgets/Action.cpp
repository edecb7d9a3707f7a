/*
 * Carries a property change from an action to whatever shows it, and a shortcut from a list to the
 * action that runs. Most setters go through assign(), which tells the clients, stores the value
 * and then emits changed(). Execute() lets OnUpdate settle the state before it decides whether
 * OnExecute may run. An action's m_list and its list's m_actions mirror each other, so attach()
 * and detach() change both together.
 */
#include "platform/widgets/Action.h"

#include <algorithm>

#include "platform/widgets/ActionListRegistry.h"
#include "platform/widgets/ActionUpdater.h"

TActionClient::~TActionClient() = default;

TAction::TAction(QObject *parent, const QString &name) : QObject(parent) {
    setObjectName(name);
    if (auto *list = qobject_cast<TActionList *>(parent))
        list->attach(this);
    ActionUpdater::add(this);
}

TAction::~TAction() {
    ActionUpdater::remove(this);
    // The clients are walked in a copy with m_clients already empty, so a client that calls
    // removeClient() from actionDestroyed() does not disturb the loop.
    const std::vector<TActionClient *> clients = m_clients;
    m_clients.clear();
    for (TActionClient *client : clients)
        client->actionDestroyed();
    if (m_list)
        m_list->detach(this);
}

// Setting an equal value notifies nobody. When a caption goes from "Find" to "Search", clients
// receive both texts while Caption() still returns "Find"; by the time changed() is emitted it
// returns "Search".
template <typename T, typename Notify>
void TAction::assign(T &field, const T &value, Notify notify) {
    if (field == value)
        return;
    // Clients compare with the old value, so tell them before it changes.
    const std::vector<TActionClient *> clients = m_clients;
    for (TActionClient *client : clients)
        (client->*notify)(field, value);
    field = value;
    emit changed();
}

void TAction::setCaption(const QString &caption) {
    assign(m_caption, caption, &TActionClient::actionCaptionChanging);
}

void TAction::setHint(const QString &hint) {
    assign(m_hint, hint, &TActionClient::actionHintChanging);
}

void TAction::setImageIndex(int index) {
    if (index == m_imageIndex)
        return;
    // TActionClient has no callback for the image, so changed() is the sole notice of it.
    m_imageIndex = index;
    emit changed();
}

void TAction::setShortCut(TShortCut shortCut) {
    assign(m_shortCut, shortCut, &TActionClient::actionShortCutChanging);
}

void TAction::setEnabled(bool enabled) {
    assign(m_enabled, enabled, &TActionClient::actionEnabledChanging);
}

void TAction::setVisible(bool visible) {
    assign(m_visible, visible, &TActionClient::actionVisibleChanging);
}

void TAction::setChecked(bool checked) {
    assign(m_checked, checked, &TActionClient::actionCheckedChanging);
}

TActionList *TAction::ActionList() const {
    return m_list;
}

bool TAction::Update() {
    if (!OnUpdate.assigned())
        return false;
    OnUpdate(this);
    return true;
}

bool TAction::Execute() {
    // As the original: the state is brought up to date first, so a shortcut pressed before
    // the idle pass cannot run a command that no longer applies.
    Update();
    // Visibility is not tested: a hidden action that is enabled still runs.
    if (!m_enabled || !OnExecute.assigned())
        return false;
    OnExecute(this);
    return true;
}

void TAction::addClient(TActionClient *client) {
    // Refusing duplicates means a client hears of each change once.
    if (client && std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end())
        m_clients.push_back(client);
}

void TAction::removeClient(TActionClient *client) {
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
}

// ---- list

TActionList::TActionList(QObject *parent, const QString &name) : QObject(parent) {
    setObjectName(name);
    // The window finds its lists when a key is pressed; that needs the application's key hook.
    TActionListRegistry::installKeyHook();
}

TActionList::~TActionList() {
    // The actions die with the QObject children after this; they must not call back.
    for (TAction *action : m_actions)
        action->m_list = nullptr;
    m_actions.clear();
}

TAction *TActionList::Items(int index) const {
    if (index < 0 || index >= Count())
        return nullptr;
    return m_actions[static_cast<std::size_t>(index)];
}

// Leaves the QObject parent alone; Add() sets that itself, and the TAction constructor already has
// it.
void TActionList::attach(TAction *action) {
    if (action->m_list == this)
        return;
    if (action->m_list)
        action->m_list->detach(action);
    action->m_list = this;
    m_actions.push_back(action);
}

void TActionList::detach(TAction *action) {
    m_actions.erase(std::remove(m_actions.begin(), m_actions.end(), action), m_actions.end());
    action->m_list = nullptr;
}

void TActionList::Add(TAction *action) {
    if (!action || action->m_list == this)
        return;
    action->setParent(this);
    attach(action);
}

void TActionList::Remove(TAction *action) {
    if (!action || action->m_list != this)
        return;
    detach(action);
    // Without this the list would still delete the action as its child. Afterwards the caller has
    // to see to its deletion.
    action->setParent(nullptr);
}

TAction *TActionList::Find(const QString &name) const {
    for (TAction *action : m_actions) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

TAction *TActionList::FindShortCut(TShortCut shortCut) const {
    // scNone is what actions without a shortcut hold, so a search for it would match the first of
    // those.
    if (shortCut == scNone)
        return nullptr;
    for (TAction *action : m_actions) {
        if (action->ShortCut() == shortCut)
            return action;
    }
    return nullptr;
}

bool TActionList::IsShortCut(TShortCut shortCut) {
    TAction *action = FindShortCut(shortCut);
    return action && action->Execute();
}

void TActionList::UpdateActions() {
    // A handler may delete actions or change the list. The guarded copy skips deleted ones, and
    // actions added meanwhile wait for the next call.
    std::vector<QPointer<TAction>> actions(m_actions.begin(), m_actions.end());
    for (const QPointer<TAction> &action : actions) {
        if (action)
            action->Update();
    }
}
