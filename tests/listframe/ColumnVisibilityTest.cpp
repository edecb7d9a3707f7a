/*
 * Checks the popup submenu through which a user shows and hides grid columns, and the path lookup
 * that finds or creates nested menu entries. The submenu is filled when the menu opens, not when
 * the feature is switched on, so the tests open the menu before they look for entries and again
 * after changing columns. An entry finds its column through its tag, the column index at the last
 * opening, and through the menu's popup component, the grid.
 */
#include <gtest/gtest.h>

#include <QMenu>

#include "ListFrameFixtures.h"
#include "listframe/MenuPath.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/MenuItem.h"
#include "platform/widgets/PopupMenu.h"

namespace {

// A frame with two titled columns, vc_name at index 0 and l_errCode at index 1, and the column
// menu switched on but not yet opened.
struct MenuList : BoundFrame {
    TPopupMenu *menu;

    MenuList() : BoundFrame(accountRows(3)), menu(frame.PopupMenu1()) {
        frame.ApplyColumnSpec(frame.FindColumn("vc_name", true), "title=账套");
        frame.ApplyColumnSpec(frame.FindColumn("l_errCode", true), "title=来源");
        frame.setColVisibility(true);
    }

    // Opens the menu for the grid, as a right click does, and closes it again.
    void open() {
        menu->setPopupComponent(frame.DBGridEh1());
        // Building the menu is what triggers the popup handler that fills the submenu; the
        // returned menu object is not needed and belongs to the caller, so it is deleted at once.
        delete menu->BuildMenu();
    }
    TMenuItem *show() const { return menu->Items()->Find(QStringLiteral("显示")); }
    // Needs open() first: until then show() returns null and this would dereference it.
    TMenuItem *entry(const char *caption) const { return show()->Find(QString::fromUtf8(caption)); }
    TColumnEh *column(const char *field) { return frame.FindColumn(field, false); }
};

TEST(ColumnMenu, IsBuiltAtTheFirstOpeningAfterTheFind) {
    MenuList list;
    EXPECT_EQ(list.show(), nullptr);
    list.open();
    TMenuItem *root = list.menu->Items();
    ASSERT_NE(list.show(), nullptr);
    // The separator comes directly after the find command and the submenu after that, hence the
    // offset of 2.
    EXPECT_EQ(list.show()->MenuIndex(), root->IndexOf(list.frame.NacFind()) + 2);
    EXPECT_EQ(root->Items(list.show()->MenuIndex() - 1)->Caption(), QStringLiteral("-"));
    ASSERT_EQ(list.show()->Count(), 2);
    EXPECT_EQ(list.entry("账套")->Tag(), 0);
    EXPECT_EQ(list.entry("来源")->Tag(), 1);
    EXPECT_TRUE(list.entry("账套")->Checked());

    list.column("l_errCode")->setVisible(false);
    list.open();
    EXPECT_EQ(list.show()->Count(), 2);  // brought up to date, not duplicated
    EXPECT_FALSE(list.entry("来源")->Checked());
    EXPECT_EQ(root->Count(), 14);  // one separator only
}

// With l_errCode hidden, vc_name is the last visible column and a click on its entry is refused.
// The click on the other entry then works as a toggle and brings l_errCode back.
TEST(ColumnMenu, EntriesHideAndShowButKeepTheLastColumn) {
    MenuList list;
    list.open();
    list.entry("来源")->Click();
    EXPECT_FALSE(list.column("l_errCode")->Visible());
    list.open();
    list.entry("账套")->Click();  // the last visible column
    EXPECT_TRUE(list.column("vc_name")->Visible());
    list.entry("来源")->Click();
    EXPECT_TRUE(list.column("l_errCode")->Visible());
}

// The columns are vc_name 0, l_errCode 1, l_flag 2 and l_ztbh 3. Two of them share one title, and
// their common entry ends with tag 3, that of the later column, so the submenu has three entries
// for four columns.
TEST(ColumnMenu, TitlesWithBarsNestAndEqualTitlesShareAnEntry) {
    MenuList list;
    list.frame.ApplyColumnSpec(list.frame.FindColumn("l_flag", true), "title=状态|处理");
    list.frame.ApplyColumnSpec(list.frame.FindColumn("l_ztbh", true), "title=账套");
    list.open();
    TMenuItem *nested = list.entry("状态");
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->Count(), 1);
    EXPECT_EQ(nested->Items(0)->Caption(), QStringLiteral("处理"));
    EXPECT_EQ(nested->Items(0)->Tag(), 2);
    EXPECT_EQ(list.entry("账套")->Tag(), 3);
    EXPECT_EQ(list.show()->Count(), 3);
}

TEST(ColumnMenu, SwitchingOffHidesTheSubmenuAndRestoresTheMenusHandler) {
    TBaseListFrame frame;
    int ownOpenings = 0;
    TPopupMenu *menu = frame.PopupMenu1();
    // A handler the menu already had must keep running while the feature is on, and be back in
    // place once it is off.
    menu->OnPopup = {&ownOpenings, [&ownOpenings](QObject *) { ++ownOpenings; }};
    frame.FindColumn("vc_name", true);
    frame.setColVisibility(true);
    delete menu->BuildMenu();
    EXPECT_EQ(ownOpenings, 1);  // chained
    TMenuItem *show = menu->Items()->Find(QStringLiteral("显示"));
    TMenuItem *line = menu->Items()->Items(show->MenuIndex() - 1);

    frame.setColVisibility(false);
    EXPECT_TRUE(menu->OnPopup.belongsTo(&ownOpenings));
    // Switching off hides the submenu and its separator but keeps the objects, so these pointers
    // stay valid and the same items reappear later.
    EXPECT_FALSE(show->Visible());
    EXPECT_FALSE(line->Visible());

    frame.setColVisibility(true);
    delete menu->BuildMenu();
    EXPECT_EQ(ownOpenings, 2);
    EXPECT_TRUE(show->Visible());
    EXPECT_TRUE(line->Visible());
}

// A feature column that goes leaves its entry behind: the entry must not hide the column that
// now stands at its old index.
TEST(ColumnMenu, AnEntryWhoseColumnIsGoneIsHiddenAndDoesNothing) {
    MenuList list;
    list.frame.setbShowSerialNO(true);  // "序号" at index 0, the others behind it
    list.open();
    TMenuItem *serial = list.entry("序号");
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->Tag(), 0);

    // The removal moves vc_name to index 0, while the entry still carries tag 0 from the last
    // opening.
    list.frame.setbShowSerialNO(false);
    serial->Click();  // chosen before the menu was opened again
    EXPECT_TRUE(list.column("vc_name")->Visible());

    list.open();
    EXPECT_FALSE(serial->Visible());
    serial->Click();
    EXPECT_TRUE(list.column("vc_name")->Visible());

    list.frame.setbShowSerialNO(true);  // back: the same entry serves again
    list.open();
    EXPECT_TRUE(serial->Visible());
    EXPECT_EQ(serial->Tag(), 0);
}

TEST(ColumnMenu, EntriesOutsideTheGridDoNothing) {
    MenuList list;
    list.open();
    TMenuItem *entry = list.entry("来源");
    // Three ways to miss a column: a tag past the last index, a click without a sender, and a
    // valid tag without a grid as popup component. In each case l_errCode must stay visible.
    entry->setTag(7);
    entry->Click();
    list.frame.ColVisibilityItemClick(nullptr);
    list.menu->setPopupComponent(nullptr);
    entry->setTag(1);
    entry->Click();
    EXPECT_TRUE(list.column("l_errCode")->Visible());
}

TEST(FindMenuPath, FindsCreatesAndRefuses) {
    TPopupMenu menu;
    bool clicked = false;
    TEvent<void(QObject *)> handler{&clicked, [&clicked](QObject *) { clicked = true; }};
    EXPECT_EQ(FindMenuPath(&menu, "a|b", false, handler), nullptr);
    // Blanks around the path are trimmed, and the missing parent "a" is created along with "b".
    TMenuItem *b = FindMenuPath(&menu, "  a|b ", true, handler);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(menu.Items()->Find("a")->Find("b"), b);
    b->Click();
    EXPECT_TRUE(clicked);
    EXPECT_EQ(FindMenuPath(&menu, "a|b", false, {}), b);
    EXPECT_FALSE(b->OnClick.assigned());  // the handler is always set, empty too
    EXPECT_EQ(FindMenuPath(&menu, "a||b", true, handler), nullptr);
    EXPECT_EQ(FindMenuPath(&menu, "  ", true, handler), nullptr);
    EXPECT_EQ(FindMenuPath(nullptr, "a", true, handler), nullptr);
    // The refused paths, with an empty part or nothing but blanks, left no stray entries at the
    // top level.
    EXPECT_EQ(menu.Items()->Count(), 1);
}

}  // namespace
