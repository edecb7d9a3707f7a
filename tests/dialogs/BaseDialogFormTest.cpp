/*
 * Checks the base dialog's built-in parts, tab order, modal results and key handling, on a bare
 * TBaseDialogForm and on ContentDialog, a descendant with two editors in a client panel.
 * ContentDialog puts its content in place first and runs FormCreate last, so that step can take
 * the content into account. ShowModal returns only when the dialog closes, so modal tests queue
 * their input with a zero timer beforehand; the others show the form plainly or just construct it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "dialogs/BaseDialogForm.h"
#include "hostapi/qvLib.h"

namespace {

// A descendant with a content panel, as the filter dialog has one, and a few windowed
// controls placed directly on the form.
class ContentDialog : public TBaseDialogForm {
public:
    explicit ContentDialog(bool imagePreset = false) : TBaseDialogForm(nullptr, DeferCreate{}) {
        panel = new QFrame;
        panel->setObjectName("PanelMiddle");
        panel->setMinimumHeight(60);
        edit = new QLineEdit(panel);
        edit->setObjectName("Edit1");
        edit->setGeometry(10, 10, 100, 21);
        memo = new QPlainTextEdit(panel);
        memo->setObjectName("Memo1");
        memo->setGeometry(120, 10, 100, 40);
        setClientPanel(panel);
        // A picture set before FormCreate counts as the descendant's own, and FormCreate must not
        // replace it.
        if (imagePreset) {
            QPixmap own(8, 8);
            own.fill(Qt::blue);
            ImageTool()->setPixmap(own);
        }
        FormCreate(this);
    }
    QFrame *panel;
    QLineEdit *edit;
    QPlainTextEdit *memo;
};

// The control Tab moves to from `w`: the next tab stop that is not part of `w` itself.
QWidget *nextTabStop(QWidget *w) {
    // The focus chain is a ring, so arriving back at `w` ends the search, and null means there is
    // no other tab stop. Descendants are skipped because a QPlainTextEdit has inner widgets, such
    // as its viewport, in the same chain.
    for (QWidget *next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain())
        if ((next->focusPolicy() & Qt::TabFocus) && !w->isAncestorOf(next))
            return next;
    return nullptr;
}

TEST(BaseDialog, ComponentsAndLayoutFollowTheDesign) {
    TBaseDialogForm form;
    for (const char *name :
         {"PanelFoot", "BBtnOK", "BBtnCancel", "PanelHead", "ImageTool", "LabelTitle", "LabelDesc",
          "imgbg", "Bevel1", "Bevel2", "lblSubTitleBottomLine"})
        EXPECT_NE(form.findChild<QWidget *>(name), nullptr) << name;
    EXPECT_EQ(form.size(), QSize(429, 322));
    EXPECT_EQ(form.windowTitle(), "BaseDialogForm");
    EXPECT_EQ(form.BBtnOK()->text(), QStringLiteral("确定"));
    EXPECT_EQ(form.BBtnCancel()->text(), QStringLiteral("取消"));
    // With neither flag set, Enter pressed in another control does not trigger OK through Qt's
    // default button handling.
    EXPECT_FALSE(form.BBtnOK()->isDefault() || form.BBtnOK()->autoDefault());
    EXPECT_EQ(TBaseDialogForm::modalResultOf(form.BBtnOK()), mrNone);
    EXPECT_EQ(TBaseDialogForm::modalResultOf(form.BBtnCancel()), mrCancel);
    // The header icon comes from the module's bitmap, at its own bounds, and is never shown.
    EXPECT_FALSE(form.ImageTool()->pixmap().isNull());
    EXPECT_EQ(form.ImageTool()->geometry(), QRect(10, 3, 32, 40));
    EXPECT_FALSE(form.BBtnOK()->icon().isNull());
    // Head first, foot second.
    EXPECT_EQ(TBaseDialogForm::TabOrderOf(form.PanelHead()), 0);
    EXPECT_EQ(TBaseDialogForm::TabOrderOf(form.PanelFoot()), 1);
    // -1 marks a control that has no place in the tab order.
    EXPECT_EQ(TBaseDialogForm::TabOrderOf(form.Bevel1()), -1);
}

TEST(BaseDialog, APresetImageKeepsItsPictureAndBounds) {
    ContentDialog form(true);
    EXPECT_EQ(form.ImageTool()->pixmap().size(), QSize(8, 8));
    // On the bare form the icon sits at (10, 3). Here it stays at (18, 89), so the move happens
    // only together with the module's own picture.
    EXPECT_EQ(form.ImageTool()->geometry(), QRect(18, 89, 32, 40));
}

TEST(BaseDialog, ContentComesBeforeTheButtonsInTabOrder) {
    ContentDialog form;
    EXPECT_EQ(TBaseDialogForm::TabOrderOf(form.PanelHead()), 0);
    EXPECT_EQ(TBaseDialogForm::TabOrderOf(form.panel), 1);
    // The foot was 1 on the bare form; the content panel takes that place and pushes it to 2.
    EXPECT_EQ(TBaseDialogForm::TabOrderOf(form.PanelFoot()), 2);
    EXPECT_EQ(nextTabStop(form.edit), form.memo);
    EXPECT_EQ(nextTabStop(form.memo), form.BBtnOK());
    EXPECT_EQ(nextTabStop(form.BBtnOK()), form.BBtnCancel());
}

TEST(CompareControlPosition, OrdersByTopThenLeft) {
    QWidget parent;
    QWidget a(&parent), b(&parent), c(&parent);
    a.move(50, 10);
    b.move(10, 10);
    c.move(0, 30);
    EXPECT_LT(TBaseDialogForm::CompareControlPosition(&b, &a), 0);  // same top: left first
    EXPECT_GT(TBaseDialogForm::CompareControlPosition(&c, &a), 0);  // lower: always after
    EXPECT_EQ(TBaseDialogForm::CompareControlPosition(&a, &a), 0);
    // Null compares as equal instead of being dereferenced.
    EXPECT_EQ(TBaseDialogForm::CompareControlPosition(nullptr, &a), 0);
    std::vector<void *> list{&c, &a, &b};
    doListSort(list, &TBaseDialogForm::CompareControlPosition);
    // b (10, 10) and a (50, 10) share a top, so the left edge decides; c is last although its left
    // edge, 0, is the smallest.
    EXPECT_EQ(list, (std::vector<void *>{&b, &a, &c}));
}

TEST(BaseDialog, ShowingHidesTheDecorationsEvenWhenMadeVisible) {
    TBaseDialogForm form;
    for (QWidget *w : std::initializer_list<QWidget *>{form.LabelTitle(), form.ImageTool(),
                                                       form.Bevel1(), form.Bevel2()})
        w->setVisible(true);
    form.show();
    for (QWidget *w : std::initializer_list<QWidget *>{form.LabelTitle(), form.ImageTool(),
                                                       form.Bevel1(), form.Bevel2()})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_TRUE(form.LabelDesc()->isVisible());
}

TEST(BaseDialog, EscapeCancelsAndEnterInAnEditDoesNotClose) {
    ContentDialog form;
    int result = -1;
    QTimer::singleShot(0, &form, [&] {
        form.edit->setFocus();
        QTest::keyClick(form.edit, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());
        QTest::keyClick(form.edit, Qt::Key_Escape);
    });
    result = form.ShowModal();
    EXPECT_EQ(result, mrCancel);

    // Enter on the focused OK button presses it.
    TBaseDialogForm::setModalResult(form.BBtnOK(), mrOK);
    QTimer::singleShot(0, &form, [&] {
        form.BBtnOK()->setFocus();
        QTest::keyClick(form.BBtnOK(), Qt::Key_Return);
    });
    EXPECT_EQ(form.ShowModal(), mrOK);

    // Closing the window counts as Cancel. The form ended with mrOK just before, so this also
    // shows that an old result does not carry over.
    QTimer::singleShot(0, &form, [&] { form.close(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST(BaseDialog, WiredKeyFilterMovesOnEnterAndDropsMarkupCharacters) {
    ContentDialog form;
    // The handler is an object paired with a member function; key preview then lets the form see a
    // key before the focused control does.
    form.OnKeyPress = {static_cast<TBaseDialogForm *>(&form), &TBaseDialogForm::FormKeyPress};
    form.setKeyPreview(true);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // QApplication::focusWidget() reports a widget only while its window is active, and the check
    // below relies on it.
    QApplication::setActiveWindow(&form);

    form.edit->setFocus();
    QTest::keyClicks(form.edit, "a<b\"c&d'e>f");
    EXPECT_EQ(form.edit->text(), "abcdef");
    QTest::keyClick(form.edit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.memo);
    EXPECT_TRUE(form.isVisible());

    QTest::keyClicks(form.memo, "x<");
    QTest::keyClick(form.memo, Qt::Key_Return);
    QTest::keyClicks(form.memo, "y");
    // A memo is exempt from both rules: it keeps "<" and takes Enter as a line break.
    EXPECT_EQ(form.memo->toPlainText(), "x<\ny");

    // Only a dialog border filters Enter.
    form.setBorderStyle(bsSizeable);
    form.show();
    // Without this the memo would keep Enter for itself, and the bsDialog case below could not
    // consume it.
    form.memo->setProperty("WantReturns", false);
    form.memo->setFocus();
    // The key goes in by reference, and the handler swallows it by setting it to null.
    QChar key(13);
    form.FormKeyPress(&form, key);
    EXPECT_EQ(key, QChar(13));
    form.setBorderStyle(bsDialog);
    form.FormKeyPress(&form, key);
    EXPECT_TRUE(key.isNull());
}

}  // namespace
