/*
 * Sends simulated keys to shown list frames and checks what lands on the clipboard and which of
 * two frames answers F5. The copy tests bind a dataset straight to one frame. The focus tests put
 * two frames and an edit on one form and count each frame's refreshes; the counts add up over a
 * test, so each expected number includes the earlier presses. They first wait for the window to
 * become active, since keyboard focus depends on it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "ListFrameFixtures.h"
#include "platform/widgets/DBGridEh.h"

namespace {

TEST(CopyCell, CtrlCCopiesTheShownText) {
    BoundFrame f(accountRows(4));
    f.frame.FindColumn("vc_name", true);
    TColumnEh *code = f.frame.FindColumn("l_errCode", true);
    // Keys and captions pair up by position, so key 2, the third, shows 错误.
    code->KeyList().setCommaText("0,1,2");
    code->PickList().setCommaText("正常,警告,错误");
    f.frame.show();
    TDBGridEh *grid = f.frame.DBGridEh1();
    grid->setSelectedIndex(code->Index());
    // Record 2 has key 2, and the fixture stores 2 % 3, which is 2, as its code. The clipboard
    // must get the caption, not this number.
    f.data->setRecNo(2);  // l_errCode 2

    struct Case {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        QString expected;
    };
    const Case cases[] = {
        {"Ctrl+C", Qt::ControlModifier, QStringLiteral("错误")},
        {"Ctrl+Shift+C", Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("错误")},
        {"C alone", Qt::NoModifier, QStringLiteral("untouched")},
        {"Ctrl+X", Qt::ControlModifier, QStringLiteral("untouched")},
    };
    for (const Case &c : cases) {
        // Reset for each case, so that text copied by an earlier one cannot pass for a new copy.
        QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
        // The case's name also selects the key: a name ending in X sends X, the others send C.
        const Qt::Key key = QByteArray(c.name).endsWith('X') ? Qt::Key_X : Qt::Key_C;
        QTest::keyClick(grid, key, c.modifiers);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.expected) << c.name;
    }

    // A plain column copies its field text.
    grid->setSelectedIndex(0);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("账套2"));
}

TEST(CopyCell, KeyIsNotConsumed) {
    BoundFrame f(accountRows(2));
    f.frame.FindColumn("vc_name", true);
    int seen = 0;
    TDBGridEh *grid = f.frame.DBGridEh1();
    // Wraps the frame's own handler and notes the key afterwards. The key goes by reference, so a
    // handler that cleared it to consume the press would leave 0 in seen.
    grid->OnKeyDown = {&f, [&](TDBGridEh *sender, int &key, TShiftState shift) {
                           f.frame.DBGridEh1KeyDown(sender, key, shift);
                           seen = key;
                       }};
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(seen, Qt::Key_C);
}

// Two list frames on one form, each with its own data.
struct TwoFrameForm {
    QWidget form;
    // The layout makes both frames and the edit children of form, which deletes them. Members are
    // destroyed in reverse order, so the datasets go before the frames.
    TBaseListFrame *first = new TBaseListFrame;
    TBaseListFrame *second = new TBaseListFrame;
    QLineEdit *edit = new QLineEdit;
    std::unique_ptr<TADODataSet> data1 = adoDataSet(accountRows(3));
    std::unique_ptr<TADODataSet> data2 = adoDataSet(accountRows(3));
    int refreshed1 = 0;
    int refreshed2 = 0;

    TwoFrameForm() {
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(edit);
        layout->addWidget(first);
        layout->addWidget(second);
        first->setObjectName(QStringLiteral("DataFrame"));
        second->setObjectName(QStringLiteral("DataFrame2"));
        for (auto [frame, data, counter] : {std::tuple{first, data1.get(), &refreshed1},
                                            std::tuple{second, data2.get(), &refreshed2}}) {
            frame->setLookField("l_ztbh");
            // The handler hands over the dataset through its reference parameter. It captures data
            // and counter by value, because the loop's variables are gone when F5 calls it later.
            frame->setOnRefresh({frame, [data, counter](TDataSet *&ds) {
                                     ++*counter;
                                     ds = data;
                                 }});
        }
        form.show();
        QApplication::setActiveWindow(&form);
    }
    void pressF5(QWidget *target) { QTest::keyClick(target, Qt::Key_F5); }
};

TEST(BringToFront, TheFrameInFrontTakesFocusAndShortcuts) {
    TwoFrameForm f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.form));

    f.second->BringToFront();
    EXPECT_TRUE(f.second->isAncestorOf(QApplication::focusWidget()));
    // The focus is already inside the second frame here, so this press tests the focused frame,
    // and the ones from the edit test the order of the frames.
    f.pressF5(QApplication::focusWidget());
    EXPECT_EQ(f.refreshed2, 1);
    EXPECT_EQ(f.refreshed1, 0);

    // From a widget outside both frames the window's action lists decide: the front one's first.
    f.edit->setFocus();
    f.pressF5(f.edit);
    EXPECT_EQ(f.refreshed2, 2);
    EXPECT_EQ(f.refreshed1, 0);

    f.first->BringToFront();
    f.edit->setFocus();
    f.pressF5(f.edit);
    EXPECT_EQ(f.refreshed1, 1);
    EXPECT_EQ(f.refreshed2, 2);
}

TEST(BringToFront, FocusEnteringAFrameGivesItTheShortcuts) {
    TwoFrameForm f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.form));
    f.second->DBGridEh1()->setFocus();
    // Focus leaves the frame before the key is pressed, so the refresh shows that the frame
    // entered last keeps the shortcuts.
    f.edit->setFocus();
    f.pressF5(f.edit);
    EXPECT_EQ(f.refreshed2, 1);
    f.first->DBGridEh1()->setFocus();
    f.edit->setFocus();
    f.pressF5(f.edit);
    EXPECT_EQ(f.refreshed1, 1);
}

TEST(BringToFront, ShownOnAPageSwitchComesToTheFront) {
    TwoFrameForm f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.form));
    // Focus starts outside both frames, so finding it in the second one afterwards is the work of
    // show() alone.
    f.edit->setFocus();
    f.second->hide();
    f.second->show();  // what a tab or page switch does
    EXPECT_TRUE(f.second->isAncestorOf(QApplication::focusWidget()));
}

}  // namespace
