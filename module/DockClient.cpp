/*
 * Places a frame in its parent's layout, making one if needed; with a null parent it returns
 * before show().
 */
#include "module/DockClient.h"

#include <QBoxLayout>
#include <QWidget>

void DockClient(QWidget *frame, QWidget *parent) {
    if (!parent)
        return;
    if (frame->parentWidget() != parent)
        frame->setParent(parent);
    QLayout *layout = parent->layout();
    if (!layout) {
        auto *box = new QVBoxLayout(parent);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
        layout = box;
    }
    if (auto *box = qobject_cast<QBoxLayout *>(layout))
        box->addWidget(frame, 1);
    else
        layout->addWidget(frame);
    // Qt hides a widget when setParent() moves it, so it must be shown again.
    frame->show();
}
