/*
 * Drives the wait form through its free functions and inspects the widgets it leaves in the
 * running QApplication, which has to exist first. One form serves successive showings, so its
 * text, cancel button and progress bar have to be reset between uses. That state outlives a test,
 * which is why each one closes the form and removes the hook it set. A further test covers
 * ReadFieldValue on a recordset.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "hostapi/keloLib.h"

namespace {

// Hidden windows are listed too, so a form that was closed but kept still counts; callers have to
// check visibility themselves.
QList<QFrame *> waitForms() {
    QList<QFrame *> forms;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("WaitForm"))
            forms.append(qobject_cast<QFrame *>(w));
    }
    return forms;
}

TEST(WaitForm, TheHookSeesEveryTextAndTheClose) {
    std::vector<std::string> seen;
    SetWaitFormHook({[&](const std::string &t) { seen.push_back(t); },
                     [&] { seen.push_back("<close>"); },
                     {},
                     {}});
    ShowWaitForm("正在努力为您筛选数据，请稍候...");
    ShowWaitForm("筛选数据成功");
    CloseWaitForm();
    // The hook's functions refer to the local seen, so they must be removed before this test
    // returns.
    SetWaitFormHook({});
    EXPECT_EQ(seen, (std::vector<std::string>{"正在努力为您筛选数据，请稍候...", "筛选数据成功",
                                              "<close>"}));
    // The hook stands in for the window: either no form exists yet, or one kept from an earlier
    // showing is still hidden.
    EXPECT_TRUE(waitForms().isEmpty() || !waitForms().front()->isVisible());
}

TEST(WaitForm, TheCancelButtonCallsItsFunctionOnceAndGoesWithTheForm) {
    int cancels = 0;
    ShowWaitForm("正在批量复核，请稍候...");
    ASSERT_EQ(waitForms().size(), 1);
    // The pointer is used again after the form is closed and shown anew, which relies on the form
    // being kept and not rebuilt.
    auto *button = waitForms().front()->findChild<QPushButton *>("WaitCancel");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isHidden());  // nothing to cancel yet
    SetWaitFormCancel([&cancels] { ++cancels; });
    EXPECT_FALSE(button->isHidden());
    button->click();
    button->click();  // disabled after the first: the work stops at its next safe point anyway
    EXPECT_EQ(cancels, 1);
    CloseWaitForm();
    ShowWaitForm("筛选数据成功");  // the next user of the form offers no cancel
    EXPECT_TRUE(button->isHidden());
    CloseWaitForm();
}

TEST(WaitForm, ASecondShowOnlyChangesTheText) {
    ShowWaitForm("正在努力为您筛选数据，请稍候...");
    ASSERT_EQ(waitForms().size(), 1);
    QFrame *form = waitForms().front();
    EXPECT_TRUE(form->isVisible());
    ShowWaitForm("筛选数据成功");
    ASSERT_EQ(waitForms().size(), 1);
    EXPECT_EQ(waitForms().front(), form);
    EXPECT_EQ(form->findChild<QLabel *>("WaitText")->text(), QStringLiteral("筛选数据成功"));
    // Saves a picture only when the variable names a directory; otherwise nothing is written.
    if (const QByteArray dir = qgetenv("QV_SNAPSHOT_DIR"); !dir.isEmpty())
        form->grab().save(QString::fromLocal8Bit(dir) + "/waitform.png");
    CloseWaitForm();
    EXPECT_FALSE(form->isVisible());
    CloseWaitForm();  // closing twice is harmless
}

TEST(FieldReader, GivesTheFieldsValueForLocate) {
    const RecordsetPtr rs = Recordset::create(
        {{"l_ztbh", RsType::Integer}, {"f_je", RsType::Numeric, 18, 2}, {"vc_name", RsType::Text}});
    rs->appendRow({101, Variant(12.5), Variant("长江")});
    // A whole number in a Numeric column keeps its integer kind, which the type check below relies
    // on.
    rs->appendRow({102, Variant(std::int64_t{3}), Variant::null()});
    rs->MoveFirst();
    EXPECT_EQ(ReadFieldValue(*rs, "l_ztbh"), Variant(101));
    // Field names are matched without regard to case, but an unknown name throws instead of giving
    // null.
    EXPECT_EQ(ReadFieldValue(*rs, "F_JE"), Variant(12.5));
    rs->MoveNext();
    EXPECT_EQ(ReadFieldValue(*rs, "f_je").type(), VarType::Integer);
    EXPECT_TRUE(ReadFieldValue(*rs, "vc_name").isNull());
    EXPECT_ANY_THROW(ReadFieldValue(*rs, "missing"));
}

}  // namespace

TEST(WaitForm, ShowsProgressUnderTheTextWhileShown) {
    SetWaitFormProgress(1, 2);  // no form shown: nothing happens
    ShowWaitForm("正在努力为您筛选数据，请稍候...");
    ASSERT_EQ(waitForms().size(), 1);
    auto *bar = waitForms().front()->findChild<QProgressBar *>("WaitProgress");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    SetWaitFormProgress(250, 1000);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->value(), 250);
    // A position past the total stops at the total, so 5000 of 1000 shows as 1000.
    SetWaitFormProgress(5000, 1000);  // clamped
    EXPECT_EQ(bar->value(), 1000);
    EXPECT_EQ(waitForms().front()->findChild<QLabel *>("WaitText")->text(),
              QStringLiteral("正在努力为您筛选数据，请稍候..."));
    CloseWaitForm();
    ShowWaitForm("again");
    EXPECT_TRUE(bar->isHidden());  // a new showing starts without a bar
    CloseWaitForm();
}
