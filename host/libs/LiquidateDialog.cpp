/*
 * Asks for a yes or no on marking an exception resolved and hands the answer back as a bool.
 * ConfirmLiquidate first looks for an installed hook and lets it decide; without one it opens a
 * modal dialog, provided it runs on the thread that owns the QApplication. The hook and its
 * context are process-wide state shared under one mutex.
 */
#include "host/libs/LiquidateDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <mutex>

namespace {

// Guards the two values below as a pair, so a hook is not called with the context of another.
std::mutex g_mutex;
LiquidateConfirmHook g_hook = nullptr;
void *g_context = nullptr;

bool runDialog(std::int32_t accountSet, std::int32_t errCode, const QString &errText) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("LiquidateDialog"));
    dialog.setWindowTitle(QCoreApplication::translate("LiquidateDialog", "处理异常"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *form = new QFormLayout;
    form->addRow(QCoreApplication::translate("LiquidateDialog", "账套："),
                 new QLabel(QString::number(accountSet)));
    form->addRow(QCoreApplication::translate("LiquidateDialog", "错误号："),
                 new QLabel(QString::number(errCode)));
    auto *text = new QLabel(errText);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QCoreApplication::translate("LiquidateDialog", "异常信息："), text);
    layout->addLayout(form);
    layout->addWidget(
        new QLabel(QCoreApplication::translate("LiquidateDialog", "是否将该异常标记为已处理？")));
    auto *buttons = new QDialogButtonBox;
    QPushButton *resolve =
        buttons->addButton(QCoreApplication::translate("LiquidateDialog", "标记为已处理"),
                           QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QCoreApplication::translate("LiquidateDialog", "取消"),
                                             QDialogButtonBox::RejectRole);
    // Enter must not change the database by accident: the safe answer is the default.
    cancel->setDefault(true);
    // Push buttons in a dialog are auto-default, so moving the focus here would otherwise let
    // Enter press this button.
    resolve->setAutoDefault(false);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Escape and the window's close button end in Rejected too, so they count as declining.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

void SetConfirmLiquidateHook(LiquidateConfirmHook hook, void *context) {
    std::lock_guard lock(g_mutex);
    g_hook = hook;
    g_context = context;
}

bool ConfirmLiquidate(std::int32_t accountSet, std::int32_t errCode, const QString &errText) {
    LiquidateConfirmHook hook = nullptr;
    void *context = nullptr;
    {
        // The pair is copied and the lock released before the call: a hook that installs another
        // hook would deadlock on this non-recursive mutex otherwise.
        std::lock_guard lock(g_mutex);
        hook = g_hook;
        context = g_context;
    }
    if (hook)
        return hook(context, accountSet, errCode, &errText);
    // Widgets may be used on the application's own thread alone; a console program or a worker
    // thread gets "declined" instead of a dialog.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
        QThread::currentThread() != qApp->thread())
        return false;
    return runDialog(accountSet, errCode, errText);
}
