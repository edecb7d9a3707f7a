#include "platform/widgets/EventGuard.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

ApplicationErrorHandler &customHandler() {
    static ApplicationErrorHandler handler;
    return handler;
}

// The default: one warning box after the event, whatever failed meanwhile.
void showDeferred(const std::string &message) {
    static bool pending = false;
    if (pending || !QCoreApplication::instance())
        return;
    pending = true;
    const QString text = QString::fromStdString(message);
    QTimer::singleShot(0, qApp, [text] {
        // Not owned by a menu, which deletes itself once closed; guarded, as its window may
        // still go while the box is open and take it along.
        QWidget *parent = QApplication::activeWindow();
        while (parent && (parent->windowType() == Qt::Popup || parent->windowType() == Qt::ToolTip))
            parent = parent->parentWidget() ? parent->parentWidget()->window() : nullptr;
        QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("EventGuard", "错误"),
                            text, QMessageBox::Ok, parent);
        box->exec();
        delete box.data();
        pending = false;
    });
}

}  // namespace

void SetApplicationErrorHandler(ApplicationErrorHandler handler) {
    customHandler() = std::move(handler);
}

void HandleCurrentException() noexcept {
    std::string message;
    try {
        throw;
    } catch (const std::exception &error) {
        message = error.what();
    } catch (...) {
        message = QCoreApplication::translate("EventGuard", "未知错误").toStdString();
    }
    try {
        if (customHandler())
            customHandler()(message);
        else
            showDeferred(message);
    } catch (...) {
        // A failing handler must not take the event loop down with it.
    }
}
