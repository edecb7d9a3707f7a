/*
 * Exercises actions and the ways they get triggered: by a direct call, by the idle pass that
 * refreshes their state, and by shortcuts pressed in a window. Within one list the first action
 * holding a shortcut decides; across a window, the registry asks its lists in order until one
 * answers. The fixture builds a real window with two frames that use the same shortcut, so the
 * counters tell which list won. Those tests need the window to become active, since key presses go
 * through focused widgets.
 */
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/widgets/ActionListRegistry.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/PopupMenu.h"
#include "tests/platform/widgets/GridFixture.h"

namespace {

using Handler = TEvent<void(QObject *)>;

// Execute reports whether the handler ran. It is false with no handler and false when disabled,
// and the single recorded sender shows that neither refused call got through.
TEST(Action, ExecuteRunsOnlyWhileEnabledAndAssigned) {
    TActionList list(nullptr, "ActionList1");
    auto *action = new TAction(&list, "acRefresh");
    EXPECT_EQ(list.Find("acRefresh"), action);
    EXPECT_EQ(action->ActionList(), &list);
    EXPECT_FALSE(action->HasExecute());
    EXPECT_FALSE(action->Execute());

    std::vector<QObject *> senders;
    action->OnExecute = Handler(&list, [&](QObject *sender) { senders.push_back(sender); });
    EXPECT_TRUE(action->HasExecute());
    EXPECT_TRUE(action->Execute());
    action->setEnabled(false);
    EXPECT_FALSE(action->Execute());
    EXPECT_EQ(senders, std::vector<QObject *>{action});
}

TEST(Action, UpdateRunsBeforeExecute) {
    TAction action(nullptr, "acDel");
    bool allowed = false;
    int runs = 0;
    action.OnExecute = Handler(&action, [&](QObject *) { ++runs; });
    // Execute runs this update before it looks at the enabled state, and does so even for a
    // disabled action; otherwise the second call could not bring the action back.
    action.OnUpdate = Handler(
        &action, [&](QObject *sender) { static_cast<TAction *>(sender)->setEnabled(allowed); });
    EXPECT_FALSE(action.Execute());  // the update disabled it first
    allowed = true;
    EXPECT_TRUE(action.Execute());
    EXPECT_EQ(runs, 1);
}

TEST(Action, IdlePassRunsUpdatesAfterEventsAndThenStaysQuiet) {
    TAction action(nullptr, "acFind");
    int updates = 0;
    action.OnUpdate = Handler(&action, [&](QObject *) { ++updates; });
    // Waits for the idle pass however loaded the machine is.
    auto waitForUpdateAfter = [&](int count) {
        // Gives up after 200 waits of 10 ms, about two seconds, and returns early once the count
        // has risen.
        for (int i = 0; i < 200 && updates <= count; ++i)
            QTest::qWait(10);
        return updates > count;
    };
    QWidget widget;
    widget.show();
    EXPECT_TRUE(waitForUpdateAfter(0));
    const int afterShow = updates;
    // An update pass must not trigger another one, or the window would keep working while idle.
    QTest::qWait(50);  // nothing happens: no more passes
    EXPECT_EQ(updates, afterShow);
    QTest::keyClick(&widget, Qt::Key_A);
    EXPECT_TRUE(waitForUpdateAfter(afterShow));
}

TEST(ActionList, FirstActionWithTheShortCutDecides) {
    TActionList list;
    auto *first = new TAction(&list, "first");
    auto *second = new TAction(&list, "second");
    first->setShortCut(116);
    second->setShortCut(116);
    // The second handler adds 1 and the first adds 10, so a total of 10 means the first ran once
    // and the second not at all. IsShortCut therefore executes the action it finds as well as
    // reporting it.
    int runs = 0;
    second->OnExecute = Handler(&list, [&](QObject *) { ++runs; });
    first->OnExecute = Handler(&list, [&](QObject *) { runs += 10; });
    EXPECT_TRUE(list.IsShortCut(116));
    first->setEnabled(false);
    EXPECT_FALSE(list.IsShortCut(116));  // the search stops at the disabled first one
    EXPECT_EQ(runs, 10);
    EXPECT_FALSE(list.IsShortCut(117));
}

// Two frames on one window, each with an action list and a grid, as the list frames stand.
class ShortCutPriority : public ::testing::Test {
protected:
    // The handlers keep a pointer to their Frame, so the two frames are fixture members that stay
    // in place for the whole test.
    struct Frame {
        QWidget *widget;
        TActionList *list;
        TAction *refresh;
        TDBGridEh *grid;
        int runs = 0;
    };

    void SetUp() override {
        auto *layout = new QVBoxLayout(&window);
        // Both frames give their refresh action the code 116, the F5 that the tests press, so the
        // two lists compete for one key.
        for (Frame *frame : {&one, &two}) {
            frame->widget = new QWidget(&window);
            layout->addWidget(frame->widget);
            frame->list = new TActionList(frame->widget);
            frame->refresh = new TAction(frame->list, "acRefresh");
            frame->refresh->setShortCut(116);
            frame->refresh->OnExecute =
                Handler(frame->widget, [frame](QObject *) { ++frame->runs; });
            frame->grid = new TDBGridEh(frame->widget);
            (new QVBoxLayout(frame->widget))->addWidget(frame->grid);
        }
        edit = new QLineEdit(&window);
        layout->addWidget(edit);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Focus takes effect in an active window, so the setup stops if activation does not
        // arrive.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void press(QWidget *focus, int key) {
        focus->setFocus();
        QTest::keyClick(focus, static_cast<Qt::Key>(key));
    }

    QWidget window;
    Frame one;
    Frame two;
    QLineEdit *edit = nullptr;
};

TEST_F(ShortCutPriority, MovingAListToTheFrontGivesItsShortCutsPriority) {
    TActionListRegistry *registry = TActionListRegistry::of(&window);
    ASSERT_EQ(registry->Count(), 2);
    EXPECT_EQ(registry->Items(0), one.list);  // found in the window's order

    press(edit, Qt::Key_F5);
    EXPECT_EQ(one.runs, 1);
    EXPECT_EQ(two.runs, 0);

    // From here F5 goes to the second list even when the first frame's grid has the focus, so
    // two.runs reaches 2 and one.runs stays at 1.
    registry->moveToFront(two.list);
    press(two.grid, Qt::Key_F5);
    press(one.grid, Qt::Key_F5);  // the window's order counts, not the focus
    EXPECT_EQ(one.runs, 1);
    EXPECT_EQ(two.runs, 2);

    // A disabled action lets the next list answer.
    two.refresh->setEnabled(false);
    // Between lists a disabled action is passed over, unlike inside one list, where it ends the
    // search.
    press(edit, Qt::Key_F5);
    EXPECT_EQ(one.runs, 2);
    EXPECT_EQ(two.runs, 2);
}

TEST_F(ShortCutPriority, AnExecutedShortCutIsConsumedAndOthersPassThrough) {
    edit->setFocus();
    QTest::keyClicks(edit, "ab");
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    auto *insert = new TAction(one.list, "acAdd");
    // The code is 16384 for Ctrl plus 70, the key code of F.
    insert->setShortCut(16454);  // Ctrl+F
    int runs = 0;
    insert->OnExecute = Handler(one.list, [&](QObject *) { ++runs; });
    QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
    QTest::keyClick(edit, Qt::Key_F);
    // The plain F arrives as text, while the Ctrl+F before it left nothing in the edit.
    EXPECT_EQ(edit->text(), QStringLiteral("abf"));
    EXPECT_EQ(runs, 1);
}

TEST_F(ShortCutPriority, ListsLeavingTheWindowDropOut) {
    TActionListRegistry *registry = TActionListRegistry::of(&window);
    ASSERT_EQ(registry->Count(), 2);
    // A list can leave in two ways, by being deleted or by its frame moving to another window, and
    // the registry must notice both without being told.
    delete one.list;
    EXPECT_EQ(registry->Count(), 1);
    QWidget elsewhere;
    two.widget->setParent(&elsewhere);
    EXPECT_EQ(registry->Count(), 0);
}

TEST_F(ShortCutPriority, PopupMenuItemShortCutsWorkInTheirGrid) {
    TPopupMenu menu(nullptr, "PopupMenu1");
    auto *acEdit = new TAction(one.list, "acEdit");
    auto *item = new TMenuItem(&menu, "NacEdit");
    item->setAction(acEdit);
    // The shortcut sits on the menu item and not on acEdit, so the window's action lists do not
    // answer F2 and the grid that owns the menu has to.
    item->setShortCut(113);  // the item's own F2
    int runs = 0;
    acEdit->OnExecute = Handler(one.list, [&](QObject *) { ++runs; });
    one.grid->setPopupMenu(&menu);
    press(two.grid, Qt::Key_F2);
    EXPECT_EQ(runs, 0);  // another grid's menu does not answer
    press(one.grid, Qt::Key_F2);
    EXPECT_EQ(runs, 1);
    acEdit->setEnabled(false);  // the item follows: nothing runs
    press(one.grid, Qt::Key_F2);
    EXPECT_EQ(runs, 1);
}

}  // namespace
