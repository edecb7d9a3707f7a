/*
 * Gives a dialog the application's font and, when the host has set a valid background colour
 * property, that colour; without a form or application it does nothing.
 */
#include <QApplication>
#include <QColor>
#include <QVariant>
#include <QWidget>

#include "host/libs/qvSkinExports.h"

extern "C" {

void QV_STDCALL SkinDialogForm(QWidget *form, std::int32_t) {
    if (!form || !qApp)
        return;
    form->setFont(QApplication::font());
    const QColor back = qApp->property(kSkinBackColorProperty).value<QColor>();
    if (back.isValid()) {
        QPalette palette = form->palette();
        palette.setColor(QPalette::Window, back);
        form->setPalette(palette);
        form->setAutoFillBackground(true);
    }
}
}
