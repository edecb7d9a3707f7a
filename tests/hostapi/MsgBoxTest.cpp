// The host's message box on screen: whose window it belongs to, and a window that goes while
// its box is open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "hostapi/qvLib.h"

namespace {

// Runs `whileOpen` with the box once it is open, then closes what is still open.
QPointer<QWidget> showBox(const std::function<void(QWidget *box)> &whileOpen) {
    QPointer<QWidget> seen;
    QTimer::singleShot(0, [&] {
        seen = QApplication::activeModalWidget();
        if (seen)
            whileOpen(seen);
        QTimer::singleShot(0, [] {
            if (QWidget *box = QApplication::activeModalWidget())
                box->close();
        });
    });
    qvMsgBox("文件不是数据库", "查询做账进度", kMbIconWarning);
    return seen;
}

// A click that closes a menu can start a load that fails while the menu is still the active
// window; the menu then deletes itself under its box.
TEST(MsgBox, BelongsToTheWindowBehindAnActiveMenu) {
    QWidget window;
    window.show();
    auto *menu = new QMenu(&window);
    menu->addAction(QStringLiteral("刷新"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(window.mapToGlobal(QPoint(10, 10)));
    QApplication::setActiveWindow(menu);
    ASSERT_EQ(QApplication::activeWindow(), menu);

    QWidget *parent = nullptr;
    const QPointer<QWidget> box = showBox([&](QWidget *open) {
        parent = open->parentWidget();
        menu->close();
    });
    EXPECT_EQ(parent, &window);
    EXPECT_TRUE(box.isNull()) << "the box is gone once closed";
}

TEST(MsgBox, AWindowThatGoesWhileItsBoxIsOpenTakesTheBoxAlong) {
    auto *window = new QWidget;
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_EQ(QApplication::activeWindow(), window);
    bool sawBox = false;
    const QPointer<QWidget> box = showBox([&](QWidget *open) {
        sawBox = open->parentWidget() == window;
        delete window;
    });
    EXPECT_TRUE(sawBox);
    EXPECT_TRUE(box.isNull());
}

}  // namespace
