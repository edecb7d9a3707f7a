/*
 * Shows one reusable notice window with a text, an optional progress bar and an optional cancel
 * button while the caller works. Each public call first offers itself to the matching hook; if
 * that is empty, it acts on the Qt form, and only on the user-interface thread. ShowWaitForm
 * creates the form on first use, so progress and cancel calls have an effect only after it.
 * CloseWaitForm hides the form and resets its extras, leaving the widgets for the next show.
 */
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>

#include "hostapi/keloLib.h"

namespace {

std::mutex g_hookMutex;
WaitFormHook g_hook;

QPointer<QFrame> g_form;           // UI thread only; deletes itself with the application
std::function<void()> g_onCancel;  // UI thread only: what the form's cancel button calls

// Builds the form, stores it in g_form and returns its text label. The object names matter: later
// calls find the label, bar and button by them.
QLabel *createForm() {
    auto *form = new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    form->setObjectName("WaitForm");
    // Keeps the keyboard focus in the window the user was working in.
    form->setAttribute(Qt::WA_ShowWithoutActivating);
    form->setFrameShape(QFrame::Box);
    form->setStyleSheet("#WaitForm { background: #FFFFE1; border: 1px solid #808080; }");
    auto *label = new QLabel(form);
    label->setObjectName("WaitText");
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(260);
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->addWidget(label);
    auto *bar = new QProgressBar(form);
    bar->setObjectName("WaitProgress");
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setFixedHeight(12);
    bar->hide();
    layout->addWidget(bar);
    auto *cancel = new QPushButton(QStringLiteral("取消"), form);
    cancel->setObjectName("WaitCancel");
    cancel->hide();
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    QObject::connect(cancel, &QPushButton::clicked, form, [cancel] {
        cancel->setEnabled(false);  // once is enough; the work stops at its next safe point
        if (g_onCancel)
            g_onCancel();
    });
    // The form has no parent to delete it, so the quitting application does; g_form then turns
    // null by itself.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, form, &QObject::deleteLater);
    g_form = form;
    return label;
}

// The cast rules out a plain QCoreApplication, under which widgets cannot be created.
bool onUiThread() {
    return qApp && QThread::currentThread() == qApp->thread() &&
           qobject_cast<QApplication *>(QCoreApplication::instance());
}

}  // namespace

void SetWaitFormHook(WaitFormHook hook) {
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

void ShowWaitForm(const std::string &text) {
    std::function<void(const std::string &)> hook;
    {
        // The hook is copied under the lock and called after it is released, so a hook may itself
        // call SetWaitFormHook without deadlock.
        std::lock_guard lock(g_hookMutex);
        hook = g_hook.show;
    }
    if (hook) {
        hook(text);
        return;
    }
    if (!onUiThread())
        return;  // a window belongs to the user-interface thread
    QLabel *label = g_form ? g_form->findChild<QLabel *>("WaitText") : createForm();
    label->setText(QString::fromStdString(text));
    // Sized before centring, since the move below uses the form's own rectangle.
    g_form->adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        g_form->move(screen->availableGeometry().center() - g_form->rect().center());
    g_form->show();
    g_form->raise();
    // The caller usually blocks right after: paint now. No event processing here, so no timer
    // or queued call can run inside the caller's work.
    g_form->repaint();
}

void CloseWaitForm() {
    std::function<void()> hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook.close;
    }
    if (hook) {
        hook();
        return;
    }
    if (!onUiThread() || !g_form)
        return;
    if (auto *bar = g_form->findChild<QProgressBar *>("WaitProgress"))
        bar->hide();
    // Drops the callback with whatever it captured, so a later wait cannot call the cancel action
    // of this one.
    g_onCancel = {};
    if (auto *cancel = g_form->findChild<QPushButton *>("WaitCancel"))
        cancel->hide();
    g_form->hide();
}

void SetWaitFormProgress(std::int64_t done, std::int64_t total) {
    std::function<void(std::int64_t, std::int64_t)> hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook.progress;
    }
    if (hook) {
        hook(done, total);
        return;
    }
    if (!onUiThread() || !g_form || !g_form->isVisible())
        return;
    auto *bar = g_form->findChild<QProgressBar *>("WaitProgress");
    if (!bar)
        return;
    // A total of zero or less means no measurable progress; returning here also avoids dividing by
    // zero.
    if (total <= 0) {
        bar->hide();
        return;
    }
    // Thousandths match the bar's range: 3 of 8 gives 375. Clamping holds a `done` beyond `total`
    // at 1000 and a negative one at 0.
    const auto permille = static_cast<int>(std::clamp<std::int64_t>(done, 0, total) * 1000 / total);
    // Read before show() changes it. A bar just appearing must be painted even if its old value
    // equals the new one.
    const bool appearing = bar->isHidden();
    bar->show();
    // An unchanged thousandth skips the repaint, so a loop reporting every row of a million does
    // not paint a million times.
    if (!appearing && bar->value() == permille)
        return;
    bar->setValue(permille);
    if (appearing)
        g_form->adjustSize();
    // Painted now: the caller's loop gives the event loop no turn, and must not (no input,
    // timer or queued call may run inside its work).
    g_form->repaint();
}

void SetWaitFormCancel(std::function<void()> onCancel) {
    std::function<void(const std::function<void()> &)> hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook.cancel;
    }
    if (hook) {
        hook(onCancel);
        return;
    }
    if (!onUiThread() || !g_form)
        return;
    auto *cancel = g_form->findChild<QPushButton *>("WaitCancel");
    if (!cancel)
        return;
    g_onCancel = std::move(onCancel);
    // Undoes the disabling done by an earlier click, so the button works again for the new
    // callback.
    cancel->setEnabled(true);
    // An empty function hides the button.
    cancel->setVisible(static_cast<bool>(g_onCancel));
    g_form->adjustSize();
}
