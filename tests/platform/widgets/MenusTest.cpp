/*
 * Checks that menu items take their caption, visibility, enabled state and shortcut from the
 * action they are bound to, and that TPopupMenu turns them into a QMenu. SetUp makes four items
 * over three actions; a change to an action reaches its item unless the item carries its own
 * value. BuildMenu() runs OnPopup, brings the actions up to date and returns a new QMenu that the
 * caller owns, so entries must be looked up again after each build. The last test opens the menu
 * by a right click on a grid.
 */
#include <QMenu>
#include <QTest>

#include "platform/widgets/PopupMenu.h"
#include "tests/platform/widgets/GridFixture.h"

namespace {

using Handler = TEvent<void(QObject *)>;

// The frame's menu in miniature: actions and the items bound to them.
class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        acOpen = new TAction(&list, "acOpen");
        acOpen->setCaption(QStringLiteral("查看"));
        acOpen->setShortCut(13);
        // Hidden from the start, so a test that wants this entry in a built menu has to show the
        // action first.
        acOpen->setVisible(false);
        acEdit = new TAction(&list, "acEdit");
        acEdit->setCaption(QStringLiteral("编辑"));
        acUndo = new TAction(&list, "acUndo");
        acUndo->setCaption(QStringLiteral("撤销"));

        // The order of creation is the order in the menu: NacOpen is item 0, the separator 1,
        // NacEdit 2 and NacUndo 3.
        nacOpen = new TMenuItem(&menu, "NacOpen");
        nacOpen->setAction(acOpen);
        nacOpen->setDefault(true);
        sep = new TMenuItem(&menu, "Nac_Sep1");
        sep->setCaption("-");
        nacEdit = new TMenuItem(&menu, "NacEdit");
        nacEdit->setAction(acEdit);
        // The item's own shortcut, while its caption still comes from the action.
        nacEdit->setShortCut(113);
        nacUndo = new TMenuItem(&menu, "NacUndo");
        nacUndo->setAction(acUndo);
        nacUndo->setCaption(QStringLiteral("撤回"));
    }

    // The entries of a built menu by text (shortcut column cut off).
    static QAction *entry(QMenu *menu, const QString &caption) {
        // A text such as "编辑", tab, "F2" is compared by the part before the tab. The result is
        // null when no entry matches, which tests use to show that a hidden item is left out.
        for (QAction *action : menu->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0) == caption)
                return action;
        }
        return nullptr;
    }

    TActionList list;
    // Declared after the list and therefore destroyed first, while the actions its items are bound
    // to still exist.
    TPopupMenu menu{nullptr, "PopupMenu1"};
    TAction *acOpen, *acEdit, *acUndo;
    TMenuItem *nacOpen, *sep, *nacEdit, *nacUndo;
};

TEST_F(Menus, ItemsAreReachableByNameInOrder) {
    EXPECT_EQ(menu.findChild<TMenuItem *>("NacUndo"), nacUndo);
    ASSERT_EQ(menu.Items()->Count(), 4);
    EXPECT_EQ(menu.Items()->Items(2), nacEdit);
    EXPECT_EQ(nacEdit->MenuIndex(), 2);
    // Moves the item to the front; the others shift back.
    nacEdit->setMenuIndex(0);
    EXPECT_EQ(menu.Items()->Items(0), nacEdit);
    EXPECT_TRUE(sep->IsLine());
    // Deleting an item also takes it out of its menu, so the count drops from 4 to 3.
    delete sep;
    EXPECT_EQ(menu.Items()->Count(), 3);
}

TEST_F(Menus, ItemsFollowTheirActionsUnlessTheyCarryTheirOwnValue) {
    // NacOpen has no values of its own, so everything read here comes from acOpen.
    EXPECT_EQ(nacOpen->Caption(), QStringLiteral("查看"));
    EXPECT_FALSE(nacOpen->Visible());
    EXPECT_EQ(nacOpen->ShortCut(), 13);
    acOpen->setVisible(true);
    acOpen->setEnabled(false);
    EXPECT_TRUE(nacOpen->Visible());
    EXPECT_FALSE(nacOpen->Enabled());

    // Own caption and own shortcut stay when the action changes.
    EXPECT_EQ(nacUndo->Caption(), QStringLiteral("撤回"));
    acUndo->setCaption(QStringLiteral("撤销2"));
    EXPECT_EQ(nacUndo->Caption(), QStringLiteral("撤回"));
    acEdit->setShortCut(46);
    EXPECT_EQ(nacEdit->ShortCut(), 113);
    // Overriding is decided per property: NacEdit kept its shortcut above but still follows the
    // caption.
    acEdit->setCaption(QStringLiteral("修改"));
    EXPECT_EQ(nacEdit->Caption(), QStringLiteral("修改"));

    // An item its owner hid stays hidden while its action changes otherwise.
    nacEdit->setVisible(false);
    // Neither change may bring the hidden item back, yet the disabling still reaches it.
    acEdit->setEnabled(false);
    acEdit->setCaption(QStringLiteral("编辑"));
    EXPECT_FALSE(nacEdit->Visible());
    EXPECT_FALSE(nacEdit->Enabled());

    delete acUndo;  // the item keeps what it showed
    // The link is cleared when the action dies, so the item holds no dangling pointer.
    EXPECT_EQ(nacUndo->Action(), nullptr);
    EXPECT_EQ(nacUndo->Caption(), QStringLiteral("撤回"));
}

TEST_F(Menus, BuiltMenuShowsVisibleItemsTheDefaultBoldAndShortCuts) {
    acOpen->setVisible(true);
    std::unique_ptr<QMenu> built(menu.BuildMenu());
    QAction *open = entry(built.get(), QStringLiteral("查看"));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->font().bold());
    EXPECT_EQ(built->defaultAction(), open);
    QAction *edit = entry(built.get(), QStringLiteral("编辑"));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->font().bold());
    // The part after the tab is the shortcut's text: 113, the item's own value, shows as F2.
    EXPECT_EQ(edit->text().section(QLatin1Char('\t'), 1), QStringLiteral("F2"));
    EXPECT_EQ(open->text().section(QLatin1Char('\t'), 1), QStringLiteral("Enter"));
    EXPECT_NE(entry(built.get(), QStringLiteral("撤回")), nullptr);
    EXPECT_EQ(built->actions().size(), 4);  // the separator included

    acOpen->setVisible(false);
    // Visibility is read while building, so a new menu is needed. The old one is freed here, and
    // open and edit must not be used afterwards.
    built.reset(menu.BuildMenu());
    EXPECT_EQ(entry(built.get(), QStringLiteral("查看")), nullptr);
}

TEST_F(Menus, OnPopupRunsFirstAndCanBuildSubmenusWithTags) {
    std::vector<int> clickedTags;
    int popups = 0;
    menu.OnPopup = Handler(&menu, [&](QObject *sender) {
        EXPECT_EQ(sender, &menu);
        ++popups;
        // The handler runs at each build, so it looks for the submenu and its entries before
        // adding them; otherwise they would pile up.
        TMenuItem *show = menu.Items()->Find(QStringLiteral("显示"));
        if (!show) {
            show = new TMenuItem(&menu);
            show->setCaption(QStringLiteral("显示"));
        }
        for (int tag = 0; tag < 2; ++tag) {
            const QString caption = QStringLiteral("列%1").arg(tag);
            TMenuItem *item = show->Find(caption);
            if (!item) {
                // An item created under another item becomes an entry of that item's submenu.
                item = new TMenuItem(show);
                item->setCaption(caption);
            }
            item->setTag(tag);
            item->setChecked(tag == 1);
            // One handler body serves all entries: the sender's tag tells which was clicked.
            item->OnClick = Handler(&menu, [&clickedTags](QObject *sender) {
                clickedTags.push_back(static_cast<TMenuItem *>(sender)->Tag());
            });
        }
    });
    // A frame hooks the event and chains to what was there.
    const Handler saved = menu.OnPopup;
    int hooked = 0;
    // Calls the copy taken above. Calling menu.OnPopup from in here would run this handler again
    // without end.
    menu.OnPopup = Handler(this, [&](QObject *sender) {
        saved(sender);
        ++hooked;
    });
    EXPECT_TRUE(menu.OnPopup.belongsTo(this));

    std::unique_ptr<QMenu> built(menu.BuildMenu());
    built.reset(menu.BuildMenu());  // items are reused, not added twice
    EXPECT_EQ(popups, 2);
    EXPECT_EQ(hooked, 2);
    QAction *show = entry(built.get(), QStringLiteral("显示"));
    ASSERT_NE(show, nullptr);
    ASSERT_NE(show->menu(), nullptr);
    const auto entries = show->menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_FALSE(entries[0]->isChecked());
    EXPECT_TRUE(entries[1]->isChecked());
    // The click is only queued at this point; processEvents() below delivers it, and the tag 1
    // arrives once.
    entries[1]->trigger();
    EXPECT_TRUE(clickedTags.empty());  // runs after the menu has closed
    QCoreApplication::processEvents();
    EXPECT_EQ(clickedTags, std::vector<int>{1});
}

TEST_F(Menus, ClickRunsTheActionOnlyWhenEnabled) {
    int runs = 0;
    acEdit->OnExecute = Handler(&list, [&](QObject *) { ++runs; });
    EXPECT_TRUE(nacEdit->Click());
    acEdit->setEnabled(false);
    EXPECT_FALSE(nacEdit->Click());
    acEdit->setEnabled(true);
    nacEdit->setEnabled(false);
    EXPECT_FALSE(nacEdit->Click());
    // Of three clicks only the first ran: the second met a disabled action, the third a disabled
    // item.
    EXPECT_EQ(runs, 1);
    // Before the menu opens the actions are brought up to date.
    acEdit->OnUpdate = Handler(&list, [&](QObject *) { acEdit->setCaption("已更新"); });
    std::unique_ptr<QMenu> built(menu.BuildMenu());
    EXPECT_NE(entry(built.get(), QStringLiteral("已更新")), nullptr);
}

class GridPopup : public GridFixture {};

TEST_F(GridPopup, RightClickOpensTheMenuForTheGrid) {
    open(5);
    addColumns({"id"});
    show();
    TPopupMenu menu(nullptr, "PopupMenu1");
    auto *item = new TMenuItem(&menu, "NacRefresh");
    item->setCaption(QStringLiteral("刷新"));
    QWidget *openedFor = nullptr;
    menu.OnPopup = Handler(&menu, [&](QObject *) { openedFor = menu.PopupComponent(); });
    grid->setPopupMenu(&menu);
    EXPECT_EQ(TPopupMenu::attachedTo(grid.get()), &menu);
    // cellCenter() answers in the grid's coordinates, but the event goes to the viewport, which
    // has its own origin.
    const QPoint point = grid->viewport()->mapFrom(grid.get(), cellCenter(1, 3));
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, grid->viewport()->mapToGlobal(point));
    QApplication::sendEvent(grid->viewport(), &event);
    EXPECT_EQ(openedFor, grid.get());
    // The shown QMenu is a child of the grid and carries the TPopupMenu's name.
    QMenu *shown = grid->findChild<QMenu *>("PopupMenu1");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    shown->close();
    // Carries out pending deleteLater() calls now, while the local TPopupMenu and the grid still
    // exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
