/*
 * Pins what a newly built TBaseListFrame looks like before any data is bound: its size and font,
 * grid, actions, popup menu, pictures and property defaults. Each test builds its own frame, so
 * changes made in one cannot reach another. The actions and menu entries are compared with tables
 * by position, so adding, removing or moving one means changing the table and its count as well.
 * The last test goes beyond defaults and follows how setting an open handler brings the hidden
 * view command into sight.
 */
#include <gtest/gtest.h>

#include <QFontInfo>

#include "ListFrameFixtures.h"
#include "listframe/ImageList.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/MenuItem.h"
#include "platform/widgets/PopupMenu.h"

namespace {

TEST(FrameForm, SizeFontAndGrid) {
    TBaseListFrame frame;
    EXPECT_EQ(frame.size(), QSize(557, 343));
    // Qt's font() gives the family that was asked for, so this holds even where the font is not
    // installed.
    EXPECT_EQ(frame.font().family(), QStringLiteral("宋体"));
    // Qt returns -1 here for a font sized in points, so this also pins that the size is set in
    // pixels.
    EXPECT_EQ(frame.font().pixelSize(), 13);

    TDBGridEh *grid = frame.DBGridEh1();
    EXPECT_EQ(grid->objectName(), QStringLiteral("DBGridEh1"));
    EXPECT_EQ(grid->parentWidget(), &frame);
    EXPECT_EQ(grid->DataSource(), frame.dsData());
    EXPECT_EQ(frame.dsData()->Name(), "dsData");
    // The grid is wired to dsData from the start, but the source stays empty until an owner binds
    // a dataset.
    EXPECT_EQ(frame.dsData()->DataSet(), nullptr);
    // The whole set is compared, so an added option fails as much as a missing one.
    EXPECT_EQ(grid->Options(), (TGridOptions{dgTitles, dgIndicator, dgColumnResize, dgColLines,
                                             dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit}));
    EXPECT_EQ(grid->OptionsEh(), (TDBGridEhOptions{dghFixed3D, dghHighlightFocus, dghClearSelection,
                                                   dghRowHighlight}));
    EXPECT_TRUE(grid->ReadOnly());
    EXPECT_FALSE(grid->Ctl3D());
    EXPECT_EQ(grid->PopupMenu(), frame.PopupMenu1());
    EXPECT_EQ(grid->Columns().Count(), 0);
    EXPECT_TRUE(grid->OnGetCellParams.belongsTo(&frame));
    EXPECT_TRUE(grid->OnDrawColumnCell.belongsTo(&frame));
    // The frame's copy key works through this handler, so a replacement has to call
    // DBGridEh1KeyDown to keep it.
    EXPECT_TRUE(grid->OnKeyDown.belongsTo(&frame));
    EXPECT_TRUE(grid->OnDblClick.belongsTo(&frame));

    // A hidden widget gets its resize event only when it is shown, so the geometry is read after
    // show().
    frame.resize(300, 200);
    frame.show();
    EXPECT_EQ(grid->geometry(), frame.rect());  // fills the frame
}

TEST(FrameForm, ActionsAsDesigned) {
    struct Row {
        const char *name;
        const char *caption;
        int imageIndex;
        TShortCut shortCut;
        bool enabled;
        // Kept apart from enabled because acOpen is enabled yet hidden until an open handler is
        // set, while the undo and verify actions are both disabled and hidden.
        bool visible;
    };
    const Row rows[] = {
        {"acAdd", "新建", 15, 45, true, true},          {"acOpen", "查看", 17, 13, true, false},
        {"acEdit", "编辑", 8, 0, true, true},           {"acDel", "删除", 0, 46, true, true},
        {"acUndo", "撤销", 0, 0, false, false},         {"acVerify", "复核", 1, 0, false, false},
        {"acUnVerify", "取消复核", 2, 0, false, false}, {"acRefresh", "刷新", 20, 116, true, true},
        {"acFind", "查找", 17, 16454, true, true},      {"acClose", "关闭", 3, 0, true, true},
    };
    TBaseListFrame frame;
    TActionList *list = frame.ActionList1();
    // Stops the test here on a wrong count, before the loop could ask for an item that does not
    // exist.
    ASSERT_EQ(list->Count(), 10);
    EXPECT_EQ(list->objectName(), QStringLiteral("ActionList1"));
    for (int i = 0; i < 10; ++i) {
        const Row &row = rows[i];
        TAction *action = list->Items(i);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(action->objectName(), QString::fromLatin1(row.name));
        EXPECT_EQ(action->Caption(), QString::fromUtf8(row.caption));
        EXPECT_EQ(action->Hint(), QString::fromUtf8(row.caption));
        EXPECT_EQ(action->ImageIndex(), row.imageIndex);
        EXPECT_EQ(action->ShortCut(), row.shortCut);
        EXPECT_EQ(action->Enabled(), row.enabled);
        EXPECT_EQ(action->Visible(), row.visible);
        // Holds for the hidden and disabled actions too, so showing one later needs no further
        // wiring.
        EXPECT_TRUE(action->HasExecute());
    }
    EXPECT_TRUE(frame.FindEnabled());
    frame.setFindEnabled(false);
    EXPECT_FALSE(frame.FindEnabled());
    frame.setFindEnabled(true);
    EXPECT_TRUE(frame.FindEnabled());
}

TEST(FrameForm, PopupMenuAsDesigned) {
    struct Row {
        const char *name;
        // Null for a separator. The close action has no entry in this menu.
        const char *action;
        // The entry's own text, which can differ from its action's: NacUndo shows 撤回 while acUndo
        // is captioned 撤销.
        const char *caption;
        bool visible;
    };
    const Row rows[] = {
        {"NacOpen", "acOpen", "查看", false},
        {"NacVerify", "acVerify", "复核", false},
        {"Nac_Sep1", nullptr, "-", false},
        {"NacAdd", "acAdd", "新建", true},
        {"NacEdit", "acEdit", "编辑", true},
        {"NacDel", "acDel", "删除", true},
        {"NacUndo", "acUndo", "撤回", false},
        {"Nac_SepCheck", nullptr, "-", true},
        {"NacUnVerify", "acUnVerify", "取消复核", false},
        {"Nac_Sep2", nullptr, "-", true},
        {"NacRefresh", "acRefresh", "刷新", true},
        {"NacFind", "acFind", "查找", true},
    };
    TBaseListFrame frame;
    TMenuItem *root = frame.PopupMenu1()->Items();
    ASSERT_EQ(root->Count(), 12);
    for (int i = 0; i < 12; ++i) {
        const Row &row = rows[i];
        TMenuItem *item = root->Items(i);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(item->objectName(), QString::fromLatin1(row.name));
        // A separator has no action, so both sides become empty strings and compare equal.
        EXPECT_EQ(item->Action() ? item->Action()->objectName() : QString(),
                  QString::fromLatin1(row.action ? row.action : ""));
        EXPECT_EQ(item->Caption(), QString::fromUtf8(row.caption));
        EXPECT_EQ(item->Visible(), row.visible);
        // The first entry, NacOpen, is the default one even while it is hidden.
        EXPECT_EQ(item->Default(), i == 0);
    }
    // The entry has a shortcut of its own, as acEdit is designed with 0.
    EXPECT_EQ(frame.NacEdit()->ShortCut(), 113);
    // The search by object name has to reach the same object as the accessor.
    EXPECT_EQ(frame.findChild<TMenuItem *>(QStringLiteral("NacFind")), frame.NacFind());
}

TEST(FrameForm, ImageListHoldsTheCommandPictures) {
    TBaseListFrame frame;
    TImageList *images = frame.ImageList();
    EXPECT_EQ(images->objectName(), QStringLiteral("ImageList"));
    ASSERT_EQ(images->Count(), 31);
    for (int i = 0; i < images->Count(); ++i) {
        const QImage image = images->pixmap(i).toImage();
        EXPECT_EQ(image.size(), QSize(36, 34)) << i;
        // Something is drawn in every picture.
        bool painted = false;
        // Both loops stop at the first pixel that is not fully transparent.
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(painted) << i;
    }
    // One past the last index gives a null picture.
    EXPECT_TRUE(images->pixmap(31).isNull());
}

TEST(FrameForm, DefaultsOfThePublishedProperties) {
    TBaseListFrame frame;
    EXPECT_EQ(frame.ID(), "");
    EXPECT_FALSE(frame.SortEnabled());
    EXPECT_FALSE(frame.ColVisibility());
    EXPECT_FALSE(frame.MultiSelect());
    EXPECT_FALSE(frame.MultiSelectEx());
    EXPECT_EQ(frame.LookField(), "");
    EXPECT_FALSE(frame.VerifyEnabled());
    // The mode set is not empty by default, although verifying itself is off.
    EXPECT_EQ(frame.VerifyModes(), TVerifyModes{vmUnVerify});
    EXPECT_FALSE(frame.bShowSerialNO());
    EXPECT_FALSE(frame.KeysFromRecordset());
    EXPECT_FALSE(frame.OnRefresh().assigned());
}

TEST(FrameForm, AnOpenHandlerOffersTheViewCommand) {
    TBaseListFrame frame;
    // An empty handler must not bring the command into sight.
    frame.setOnOpenNode({});
    EXPECT_FALSE(frame.acOpen()->Visible());
    // Cleared first, because the entry is the default by design; only then does the check below
    // prove that setting a handler makes it the default again.
    frame.NacOpen()->setDefault(false);
    frame.setOnOpenNode({&frame, [](const Variant &) { return true; }});
    EXPECT_TRUE(frame.acOpen()->Visible());
    EXPECT_TRUE(frame.NacOpen()->Visible());
    EXPECT_TRUE(frame.Nac_Sep1()->Visible());
    EXPECT_TRUE(frame.NacOpen()->Default());
    frame.setOnOpenNode({});  // the command stays offered
    EXPECT_TRUE(frame.acOpen()->Visible());
}

}  // namespace
