/*
 * Checks how the list frame finds, creates and configures grid columns, and how its serial-number
 * column and sorting switches affect the grid. Columns are looked up by field name and created on
 * demand, then changed by specification texts that touch only the settings they state. Both
 * switches act when their value changes, so the order in which they are set decides the grid's
 * final state.
 */
#include <gtest/gtest.h>

#include "ListFrameFixtures.h"
#include "platform/widgets/DBGridEh.h"

namespace {

// Field names in the grid's current order, so that a test can check a move by comparing one list.
std::vector<std::string> columnOrder(TDBGridEh *grid) {
    std::vector<std::string> names;
    for (const auto &column : grid->Columns())
        names.push_back(column->FieldName());
    return names;
}

TEST(FindColumn, IgnoresLetterCaseAndCreatesAtTheEnd) {
    TBaseListFrame frame;
    EXPECT_EQ(frame.FindColumn("vc_name", false), nullptr);
    TColumnEh *name = frame.FindColumn("vc_name", true);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->Title().Alignment(), taCenter);
    TColumnEh *code = frame.FindColumn("l_errCode", true);
    EXPECT_EQ(code->Index(), 1);
    // Although creation is allowed, the other spelling must return the existing column, or the
    // count below would be 3.
    EXPECT_EQ(frame.FindColumn("VC_NAME", true), name);
    EXPECT_EQ(frame.DBGridEh1()->Columns().Count(), 2);
}

TEST(ApplyColumnSpec, ConfiguresTheColumn) {
    TBaseListFrame frame;
    TColumnEh *a = frame.FindColumn("a", true);
    frame.FindColumn("b", true);
    TColumnEh *c = frame.FindColumn("c", true);

    frame.ApplyColumnSpec(c, "title=账套,align=left,width=200");
    EXPECT_EQ(c->Title().Caption(), QStringLiteral("账套"));
    EXPECT_EQ(c->Alignment(), taLeftJustify);
    EXPECT_EQ(c->Width(), 200);

    // Index 0 moves the third column to the front: a, b, c becomes c, a, b. That puts a at index
    // 1, which the next specification must leave alone.
    frame.ApplyColumnSpec(c, "Width=30;Title=选择;Checkbox=true;Index=0");
    EXPECT_TRUE(c->Checkboxes());
    EXPECT_EQ(columnOrder(frame.DBGridEh1()), (std::vector<std::string>{"c", "a", "b"}));

    frame.ApplyColumnSpec(a, "index=3;wordwrap=1;autowidth=false;width=x");
    EXPECT_EQ(a->Index(), 1);  // 3 is the column count: no move
    EXPECT_TRUE(a->WordWrap());
    EXPECT_FALSE(a->AutoFitColWidth());
    // The unusable width leaves 64, the width the column had before, while the other items of the
    // same text still apply.
    EXPECT_EQ(a->Width(), 64);

    frame.ApplyColumnSpec(a, "Width=30;CHECKBOX");
    EXPECT_FALSE(a->Checkboxes());
    frame.ApplyColumnSpec(nullptr, "width=5");  // nothing to configure
    frame.ApplyColumnSpec(a, "");
    EXPECT_EQ(a->Width(), 30);
}

TEST(SerialNumbers, AddAFrozenColumnInFrontAndRemoveIt) {
    TBaseListFrame frame;
    TDBGridEh *grid = frame.DBGridEh1();
    frame.FindColumn("vc_name", true);
    ASSERT_TRUE(grid->Options().Contains(dgIndicator));

    frame.setbShowSerialNO(true);
    TColumnEh *serial = frame.FindColumn("_serialno", false);
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(serial->Index(), 0);
    EXPECT_EQ(serial->Title().Caption(), QStringLiteral("序号"));
    EXPECT_EQ(serial->Width(), 30);
    // Equal minimum and maximum widths pin the column at 30 px.
    EXPECT_EQ(serial->MinWidth(), 30);
    EXPECT_EQ(serial->MaxWidth(), 30);
    EXPECT_EQ(serial->Alignment(), taCenter);
    EXPECT_EQ(grid->FrozenCols(), 1);
    EXPECT_FALSE(grid->Options().Contains(dgIndicator));

    frame.setbShowSerialNO(true);  // no change, nothing added
    EXPECT_EQ(grid->Columns().Count(), 2);
    EXPECT_EQ(grid->FrozenCols(), 1);

    frame.setbShowSerialNO(false);
    EXPECT_EQ(frame.FindColumn("_SerialNO", false), nullptr);
    EXPECT_EQ(grid->FrozenCols(), 0);
    EXPECT_FALSE(grid->Options().Contains(dgIndicator));  // not brought back

    frame.setbShowSerialNO(true);
    // With the frozen count already put back to 0 by hand, removing the column must not take it to
    // -1.
    grid->setFrozenCols(0);
    frame.setbShowSerialNO(false);
    EXPECT_EQ(grid->FrozenCols(), 0);  // never below 0
}

// Showing serial numbers turns title buttons and their click handler off but leaves SortEnabled
// true. Setting it to true again is therefore no change; sorting has to go off and on once to get
// the buttons back.
TEST(SerialNumbers, SwitchTitleButtonsOffWhileSortingKeepsItsValue) {
    TBaseListFrame frame;
    TDBGridEh *grid = frame.DBGridEh1();
    // Stored settings apply in published order: SortEnabled before bShowSerialNO.
    frame.setSortEnabled(true);
    EXPECT_TRUE(grid->ColumnDefValues().Title().TitleButton());
    EXPECT_TRUE(grid->OnTitleBtnClick.belongsTo(&frame));
    frame.setbShowSerialNO(true);
    EXPECT_TRUE(frame.SortEnabled());
    EXPECT_FALSE(grid->ColumnDefValues().Title().TitleButton());
    EXPECT_FALSE(grid->OnTitleBtnClick.assigned());

    frame.setSortEnabled(true);  // unchanged value: nothing happens
    EXPECT_FALSE(grid->ColumnDefValues().Title().TitleButton());
    frame.setSortEnabled(false);
    frame.setSortEnabled(true);
    EXPECT_TRUE(grid->ColumnDefValues().Title().TitleButton());
    EXPECT_TRUE(grid->OnTitleBtnClick.belongsTo(&frame));
}

}  // namespace
