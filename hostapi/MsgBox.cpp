#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QThread>
#include <mutex>

#include "hostapi/qvLib.h"

namespace {

std::mutex g_mutex;
MsgBoxHook g_hook;

// The window a box belongs to: the active one, but never a menu or tool tip, which close (and a
// menu deletes itself) while the box is still open; their owner's window instead.
QWidget *boxParent() {
    QWidget *window = QApplication::activeWindow();
    while (window && (window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip))
        window = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return window;
}

}  // namespace

void SetMsgBoxHook(MsgBoxHook hook) {
    std::lock_guard lock(g_mutex);
    g_hook = std::move(hook);
}

void qvMsgBox(const std::string &text, const std::string &caption, int flags) {
    MsgBoxHook hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_hook;
    }
    if (hook) {
        hook(text, caption, flags);
        return;
    }
    // A modal box needs the user-interface thread; elsewhere there is nobody to show it to.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
        QThread::currentThread() != qApp->thread())
        return;
    // Flags are the Windows MB_ values (kMbIcon...).
    QMessageBox::Icon icon = QMessageBox::Warning;
    switch (flags & 0xF0) {
        case kMbIconStop:
            icon = QMessageBox::Critical;
            break;
        case kMbIconQuestion:
            icon = QMessageBox::Question;
            break;
        case kMbIconInformation:
            icon = QMessageBox::Information;
            break;
        default:
            break;
    }
    // On the heap and guarded: a window that goes while its box is open takes the box along,
    // which must not be freed a second time here.
    QPointer<QMessageBox> box =
        new QMessageBox(icon, QString::fromStdString(caption), QString::fromStdString(text),
                        QMessageBox::Ok, boxParent());
    box->exec();
    delete box.data();
}
