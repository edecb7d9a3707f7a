// The application-wide key hook while modal message boxes come and go.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/widgets/Action.h"
#include "platform/widgets/ActionListRegistry.h"

namespace {

using Handler = TEvent<void(QObject *)>;

// A failing load shows its errors one box after another, as the frames' first loads do; each
// box is closed with Enter the way a windowing system delivers it. The press goes to the box;
// by the time the key is let go the box is gone and the focus is back on the main window, which
// the next box already blocks, so its release is dropped before any event filter sees it.
TEST(KeyHook, MessageBoxesOfALoadClosedByEnter) {
    QWidget window;
    auto *list = new TActionList(&window, "ActionList1");
    auto *refresh = new TAction(list, "acRefresh");
    refresh->setShortCut(116);  // F5
    int refreshes = 0;
    refresh->OnExecute = Handler(list, [&](QObject *) { ++refreshes; });
    auto *edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(TActionListRegistry::of(&window), nullptr);  // the hook is installed

    constexpr int kBoxes = 5;
    int pressed = 0;
    QPointer<QWidget> answered;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || box == answered)
            return;
        answered = box;
        if (pressed > 0)
            QTest::keyRelease(window.windowHandle(), Qt::Key_Return);
        QTest::keyPress(box->windowHandle(), Qt::Key_Return);
        ++pressed;
    });
    user.start(5);
    // A stuck box ends the test instead of hanging it.
    QTimer::singleShot(20000, &window, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });

    int closed = 0;
    for (int i = 0; i < kBoxes; ++i) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("查询做账进度"),
                        QStringLiteral("文件不是数据库"), QMessageBox::Ok, &window);
        if (box.exec() == QMessageBox::Ok)
            ++closed;
    }
    user.stop();
    QTest::keyRelease(window.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(pressed, kBoxes);
    EXPECT_EQ(closed, kBoxes) << "every box was closed by its Enter";

    // The hook still answers shortcuts, once per press, and lets other keys through.
    edit->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_F5);
    QTest::keyClick(window.windowHandle(), Qt::Key_A);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

}  // namespace
