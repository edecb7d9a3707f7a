#include "platform/widgets/ActionListRegistry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

#include "platform/widgets/Action.h"
#include "platform/widgets/EventGuard.h"
#include "platform/widgets/LibraryOwned.h"
#include "platform/widgets/PopupMenu.h"

namespace {

// The window an object stands in: that of its nearest widget ancestor.
QWidget *windowOf(const QObject *object) {
    for (const QObject *o = object; o; o = o->parent()) {
        if (o->isWidgetType())
            return static_cast<const QWidget *>(o)->window();
    }
    return nullptr;
}

bool hasActionLists(QWidget *window) {
    const auto lists = window->findChildren<TActionList *>();
    return std::any_of(lists.begin(), lists.end(),
                       [window](TActionList *list) { return windowOf(list) == window; });
}

bool isAncestor(const QObject *ancestor, const QObject *object) {
    for (const QObject *o = object ? object->parent() : nullptr; o; o = o->parent()) {
        if (o == ancestor)
            return true;
    }
    return false;
}

// Sees every key press before the widget it is for: shortcuts come first, as in the original.
class KeyHook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override {
        if (event->type() == QEvent::KeyRelease) {
            m_last = {};
            return false;
        }
        if (event->type() != QEvent::KeyPress || !receiver->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(receiver);
        const auto *key = static_cast<QKeyEvent *>(event);
        // Qt offers an unhandled key to each parent in turn with the same event: look once.
        if (m_last.isOfferedOnward(key, receiver))
            return false;
        m_last = LookedAt(key, receiver);

        const TShortCut shortCut = ShortCutOf(key->key(), key->modifiers());
        if (shortCut == scNone)
            return false;
        bool handled = false;
        GuardEvent([&] {
            for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
                if (TPopupMenu *menu = TPopupMenu::attachedTo(w);
                    menu && menu->IsShortCut(shortCut)) {
                    handled = true;
                    return;
                }
            }
            QWidget *window = widget->window();
            TActionListRegistry *registry = TActionListRegistry::of(window, false);
            if (!registry && hasActionLists(window))
                registry = TActionListRegistry::of(window, true);
            handled = registry && registry->IsShortCut(shortCut);
        });
        if (handled)
            event->accept();
        return handled;
    }

private:
    // The press last looked at. Its release, which ends the memory, may never come: a press that
    // closes a message box leaves the focus on a window the next box blocks, and the platform
    // drops key events to a blocked window before any filter. The next press, delivered from
    // the same depth, then has the old event's address while the old receiver is deleted with
    // its box. So the receiver is guarded and the press is recognised by what it says, not by
    // its address alone.
    struct LookedAt {
        LookedAt() = default;
        LookedAt(const QKeyEvent *key, QObject *receiver)
            : event(key),
              receiver(receiver),
              code(key->key()),
              modifiers(key->modifiers()),
              timestamp(key->timestamp()) {}

        bool isOfferedOnward(const QKeyEvent *key, const QObject *next) const {
            return key == event && receiver && key->key() == code &&
                   key->modifiers() == modifiers && key->timestamp() == timestamp &&
                   isAncestor(next, receiver.data());
        }

        const QEvent *event = nullptr;  // compared, never dereferenced
        QPointer<QObject> receiver;
        int code = 0;
        Qt::KeyboardModifiers modifiers;
        quint64 timestamp = 0;
    };
    LookedAt m_last;
};

}  // namespace

void TActionListRegistry::installKeyHook() {
    static TLibraryOwned<KeyHook> hook;
    if (!hook.get() && QCoreApplication::instance()) {
        hook.reset(new KeyHook(QCoreApplication::instance()));
        QCoreApplication::instance()->installEventFilter(hook.get());
    }
}

namespace {

// One registry per live window, owned here; those of windows that are gone are dropped at the
// next look-up.
std::vector<std::unique_ptr<TActionListRegistry>> &registries() {
    static std::vector<std::unique_ptr<TActionListRegistry>> table;
    return table;
}

}  // namespace

TActionListRegistry::TActionListRegistry(QWidget *window) : m_window(window) {}

TActionListRegistry::~TActionListRegistry() = default;

TActionListRegistry *TActionListRegistry::of(QWidget *widget, bool create) {
    if (!widget)
        return nullptr;
    QWidget *window = widget->window();
    auto &table = registries();
    std::erase_if(table, [](const auto &registry) { return !registry->m_window; });
    TActionListRegistry *registry = nullptr;
    for (const auto &entry : table) {
        if (entry->m_window == window)
            registry = entry.get();
    }
    if (!registry && create) {
        table.push_back(std::unique_ptr<TActionListRegistry>(new TActionListRegistry(window)));
        registry = table.back().get();
    }
    installKeyHook();
    return registry;
}

void TActionListRegistry::sync() {
    if (!m_window) {
        m_lists.clear();
        return;
    }
    m_lists.erase(std::remove_if(m_lists.begin(), m_lists.end(),
                                 [this](const QPointer<TActionList> &list) {
                                     return !list || windowOf(list) != m_window;
                                 }),
                  m_lists.end());
    const auto found = m_window->findChildren<TActionList *>();
    for (TActionList *list : found) {
        if (windowOf(list) == m_window && IndexOf(list) < 0)
            m_lists.emplace_back(list);
    }
}

int TActionListRegistry::Count() {
    sync();
    return static_cast<int>(m_lists.size());
}

TActionList *TActionListRegistry::Items(int index) {
    sync();
    if (index < 0 || index >= static_cast<int>(m_lists.size()))
        return nullptr;
    return m_lists[static_cast<std::size_t>(index)];
}

int TActionListRegistry::IndexOf(TActionList *list) {
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        if (m_lists[i] == list)
            return static_cast<int>(i);
    }
    return -1;
}

void TActionListRegistry::Add(TActionList *list) {
    if (list && IndexOf(list) < 0)
        m_lists.emplace_back(list);
}

void TActionListRegistry::Remove(TActionList *list) {
    const int index = IndexOf(list);
    if (index >= 0)
        m_lists.erase(m_lists.begin() + index);
}

void TActionListRegistry::Move(int from, int to) {
    sync();
    if (m_lists.empty())
        return;
    const int last = static_cast<int>(m_lists.size()) - 1;
    from = std::clamp(from, 0, last);
    to = std::clamp(to, 0, last);
    QPointer<TActionList> list = m_lists[static_cast<std::size_t>(from)];
    m_lists.erase(m_lists.begin() + from);
    m_lists.insert(m_lists.begin() + to, list);
}

void TActionListRegistry::moveToFront(TActionList *list) {
    if (!list)
        return;
    sync();
    Remove(list);
    m_lists.insert(m_lists.begin(), QPointer<TActionList>(list));
}

std::vector<TActionList *> TActionListRegistry::Lists() {
    sync();
    return {m_lists.begin(), m_lists.end()};
}

bool TActionListRegistry::IsShortCut(TShortCut shortCut) {
    sync();
    const std::vector<QPointer<TActionList>> lists = m_lists;
    for (const QPointer<TActionList> &list : lists) {
        if (list && list->IsShortCut(shortCut))
            return true;
    }
    return false;
}
