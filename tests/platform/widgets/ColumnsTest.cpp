/*
 * Tests the columns of a grid as a list and each column's caption, width, display text, kind and
 * check state, then TStringsEh on its own. A Columns test adds columns through the fixture or Add,
 * changes a setting and reads the result back from the column or the grid. Where the result
 * depends on data, the dataset is opened first and setRecNo picks the record that the columns then
 * show. The StringsEh tests need no grid and cover comma text in both directions and lookup after
 * edits.
 */
#include "tests/platform/widgets/GridFixture.h"

namespace {

class Columns : public GridFixture {};

// Collects the field names in list order, so a test can compare the whole order in one
// expectation.
std::vector<std::string> fieldOrder(const TDBGridEh &grid) {
    std::vector<std::string> names;
    for (const auto &column : grid.Columns())
        names.push_back(column->FieldName());
    return names;
}

TEST_F(Columns, SettingIndexMovesTheColumnAndKeepsTheCurrentOne) {
    addColumns({"id", "name", "code", "flag"});
    grid->setSelectedIndex(1);  // "name"
    // The column ends up at the given index: "id" leaves position 0 and lands at 2, after "name"
    // and "code". "name" slides from 1 to 0, so the current column has to follow the object and
    // not the number 1.
    grid->Columns()[0]->setIndex(2);
    EXPECT_EQ(fieldOrder(*grid), (std::vector<std::string>{"name", "code", "id", "flag"}));
    EXPECT_EQ(grid->CurrentColumn()->FieldName(), "name");

    grid->Columns()[3]->setIndex(0);
    EXPECT_EQ(fieldOrder(*grid), (std::vector<std::string>{"flag", "name", "code", "id"}));
    // Index() must agree with the position in the list after a move, also for the columns that
    // were only pushed aside.
    for (int i = 0; i < grid->Columns().Count(); ++i)
        EXPECT_EQ(grid->Columns()[i]->Index(), i);

    grid->Columns()[0]->setIndex(99);  // clamped to the last position
    EXPECT_EQ(fieldOrder(*grid).back(), "flag");
}

TEST_F(Columns, RemovingAColumnKeepsTheCurrentColumn) {
    addColumns({"id", "name", "code"});
    grid->setSelectedIndex(2);
    // "code" slides from index 2 to 1 and must stay current.
    grid->Columns().Delete(0);
    EXPECT_EQ(grid->CurrentColumn()->FieldName(), "code");
    // Here the current column itself goes, and the one that remains, "name", takes over.
    grid->Columns().Remove(grid->CurrentColumn());
    EXPECT_EQ(grid->Columns().Count(), 1);
    EXPECT_EQ(grid->CurrentColumn()->FieldName(), "name");
    grid->Columns().Delete(5);  // nothing
    EXPECT_EQ(grid->Columns().Count(), 1);
}

TEST_F(Columns, TitleCaptionIsTheFieldNameUntilSet) {
    // Add is used instead of addColumns, because addColumns sets a caption and would hide the
    // fallback to the field name.
    TColumnEh *column = grid->Columns().Add();
    column->setFieldName("vc_name");
    EXPECT_EQ(column->Title().Caption(), QStringLiteral("vc_name"));
    column->Title().setCaption(QString());  // an empty caption is a caption
    EXPECT_EQ(column->Title().Caption(), QString());
    // After the reset the caption is derived again, so it shows the field name given on the next
    // line.
    column->Title().resetCaption();
    column->setFieldName("vc_source");
    EXPECT_EQ(column->Title().Caption(), QStringLiteral("vc_source"));
}

TEST_F(Columns, WidthStaysWithinMinimumAndMaximum) {
    TColumnEh *column = grid->Columns().Add();
    column->setWidth(100);
    // A new maximum cuts an existing width at once, from 100 to 30.
    column->setMaxWidth(30);
    EXPECT_EQ(column->Width(), 30);
    // With both limits at 30 the width is pinned: 5 is raised to 30 and 300 is cut to 30.
    column->setMinWidth(30);
    column->setWidth(5);
    EXPECT_EQ(column->Width(), 30);
    column->setWidth(300);
    EXPECT_EQ(column->Width(), 30);

    TColumnEh *other = grid->Columns().Add();
    other->setWidth(10);
    other->setMinWidth(40);  // a new minimum brings the width up
    EXPECT_EQ(other->Width(), 40);
    other->setMaxWidth(0);  // 0: no limit
    other->setWidth(500);
    EXPECT_EQ(other->Width(), 500);
}

TEST_F(Columns, KeyPickListShowsTheCaptionAtTheKeysPosition) {
    open(6);
    addColumns({"code", "id"});
    TColumnEh *code = grid->Columns()[0];
    // The position of the value among the keys selects the caption at the same position. "B" is
    // key 1 and gives caption 1; "C" is key 2, past the two captions, and gives an empty text.
    code->KeyList().setCommaText("a,B,C");   // matched ignoring case
    code->PickList().setCommaText("甲,乙");  // no caption for C
    EXPECT_EQ(code->GetColumnType(), ctKeyPickList);

    dataSet.setRecNo(3);  // id 3, code "A"
    EXPECT_EQ(code->DisplayText(), QStringLiteral("甲"));
    dataSet.setRecNo(1);  // code "B"
    EXPECT_EQ(code->DisplayText(), QStringLiteral("乙"));
    dataSet.setRecNo(2);  // code "C": its position has no caption
    EXPECT_EQ(code->DisplayText(), QString());

    TColumnEh *id = grid->Columns()[1];
    // The dataset is still on record 2, so the id's text "2" is found at position 1.
    id->KeyList().setCommaText("1,2,3");
    id->PickList().setCommaText("一,二,三");
    EXPECT_EQ(id->DisplayText(), QStringLiteral("二"));  // integer values match their text
    dataSet.setRecNo(5);
    EXPECT_EQ(id->DisplayText(), QString());  // 5 is no key
}

TEST_F(Columns, ColumnKindFollowsItsSettings) {
    // The settings add up, so the sequence also fixes which one wins: keys with a pick list beat
    // the pick list alone, check boxes beat both, and an image list with keys present beats check
    // boxes.
    TColumnEh *column = grid->Columns().Add();
    EXPECT_EQ(column->GetColumnType(), ctCommon);
    column->PickList().Add("x");
    EXPECT_EQ(column->GetColumnType(), ctPickList);
    column->KeyList().Add("1");
    EXPECT_EQ(column->GetColumnType(), ctKeyPickList);
    column->setCheckboxes(true);
    EXPECT_EQ(column->GetColumnType(), ctCheckboxes);
    column->setImageList({QPixmap(4, 4)});
    EXPECT_EQ(column->GetColumnType(), ctKeyImageList);
}

TEST_F(Columns, PlainTextAndMissingFields) {
    open(3);
    // The dataset has no field "_SerialNO". Such a column is still allowed; its Field() is null
    // and its text empty.
    addColumns({"name", "id", "_SerialNO"});
    dataSet.setRecNo(2);
    EXPECT_EQ(grid->Columns()[0]->DisplayText(), QStringLiteral("name2"));
    EXPECT_EQ(grid->Columns()[1]->DisplayText(), QStringLiteral("2"));
    EXPECT_EQ(grid->Columns()[2]->Field(), nullptr);
    EXPECT_EQ(grid->Columns()[2]->DisplayText(), QString());
    // Numbers are right-aligned until the column says otherwise.
    EXPECT_EQ(grid->Columns()[1]->Alignment(), taRightJustify);
    EXPECT_EQ(grid->Columns()[0]->Alignment(), taLeftJustify);
    grid->Columns()[1]->setAlignment(taCenter);
    EXPECT_EQ(grid->Columns()[1]->Alignment(), taCenter);

    grid->setSelectedIndex(0);
    // A fatal assertion, because the next line dereferences the field.
    ASSERT_NE(grid->SelectedField(), nullptr);
    EXPECT_EQ(grid->SelectedField()->FieldName(), "name");
    grid->setSelectedIndex(2);
    EXPECT_EQ(grid->SelectedField(), nullptr);

    // Closing the dataset takes the field away even from a column whose name matches one.
    dataSet.Close();
    EXPECT_EQ(grid->Columns()[0]->DisplayText(), QString());
    EXPECT_EQ(grid->Columns()[0]->Field(), nullptr);
}

TEST_F(Columns, CheckStateOfBooleanAndKeyedValues) {
    open(5);
    addColumns({"flag", "code", "_Select"});
    for (const auto &column : grid->Columns())
        column->setCheckboxes(true);
    TColumnEh *flag = grid->Columns()[0];
    TColumnEh *code = grid->Columns()[1];
    TColumnEh *select = grid->Columns()[2];
    code->KeyList().setCommaText("A,B");  // A checked, B unchecked, others greyed

    struct Case {
        int recNo;
        TCheckBoxState flag;
        TCheckBoxState code;
    };
    // The fixture gives record n the code at n % 3, so 1 is B, 2 is C, 3 is A and 5 is C. Record 5
    // has an odd id, but its flag is Null, which shows as grayed and not as checked.
    const Case cases[] = {
        {1, cbChecked, cbUnchecked},  // odd id; code B
        {2, cbUnchecked, cbGrayed},   // even id; code C
        {3, cbChecked, cbChecked},    // code A
        {5, cbGrayed, cbGrayed},      // Null flag; code C
    };
    for (const Case &c : cases) {
        dataSet.setRecNo(c.recNo);
        EXPECT_EQ(flag->CheckState(), c.flag) << "record " << c.recNo;
        EXPECT_EQ(code->CheckState(), c.code) << "record " << c.recNo;
        EXPECT_EQ(select->CheckState(), cbUnchecked);
    }

    // A column without a field takes its state from its own parameter event only.
    select->OnGetCellParams = TEvent<void(TColumnEh *, bool, TColCellParamsEh &)>(
        this, [this](TColumnEh *, bool, TColCellParamsEh &params) {
            // The parameters come by reference, so this assignment reaches the caller of
            // GetColCellParams.
            params.CheckState = dataSet.RecNo() % 2 ? cbChecked : cbUnchecked;
        });
    TColCellParamsEh params;
    dataSet.setRecNo(3);
    // Filling alone leaves the event's answer out: record 3 is odd, yet the state stays unchecked.
    // GetColCellParams brings the handler in and the state becomes checked.
    select->FillColCellParams(params);
    EXPECT_EQ(params.CheckState, cbUnchecked);
    select->GetColCellParams(false, params);
    EXPECT_EQ(params.CheckState, cbChecked);
    // Col is the column's own index, without the grid's indicator column.
    EXPECT_EQ(params.Col, 2);
    EXPECT_EQ(params.Row, 3);
}

TEST(StringsEh, CommaTextFollowsTheDelimitedTextRules) {
    struct Case {
        const char *text;
        std::vector<std::string> items;
    };
    // Within quotes a doubled quote stands for one quote character. Two commas in a row keep an
    // empty item between them, while an empty text gives no items at all.
    const Case cases[] = {
        {"0,1,2", {"0", "1", "2"}},
        {"a b,c", {"a", "b", "c"}},  // blanks separate too
        {"\"a b\",c", {"a b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"a, ", {"a"}},          // only a delimiter at the very end adds an empty item
        {"\"x\"y", {"x", "y"}},  // a closing quote ends its item
        {"x\"y", {"x\"y"}},      // a quote inside an unquoted item is a character
        {"", {}},
        {"估值表,批量做账", {"估值表", "批量做账"}},
    };
    for (const Case &c : cases) {
        TStringsEh list;
        list.setCommaText(c.text);
        EXPECT_EQ(list.Items(), c.items) << c.text;
    }
    TStringsEh list;
    // In the other direction an item with a blank has to be quoted, or it would be read back as
    // two items.
    list.setItems({"a b", "x"});
    EXPECT_EQ(list.CommaText(), "\"a b\",x");
}

TEST(StringsEh, IndexOfIgnoresLatinCaseAndFollowsEdits) {
    TStringsEh list;
    list.setCommaText("GZ,plzz,GZ");
    EXPECT_EQ(list.IndexOf("gz"), 0);  // the first of equal items
    EXPECT_EQ(list.IndexOf("PLZZ"), 1);
    EXPECT_EQ(list.IndexOf("RZQS"), -1);
    // Replacing an item must both forget the old text and find the new one; a stale lookup would
    // still return 1 for "plzz".
    list.setString(1, "RZQS");
    EXPECT_EQ(list.IndexOf("plzz"), -1);
    EXPECT_EQ(list.IndexOf("rzqs"), 1);
    EXPECT_EQ(list.QStrings(1), QStringLiteral("RZQS"));
    // The list is now "RZQS", "GZ": the later duplicate is found, at its shifted position.
    list.Delete(0);
    EXPECT_EQ(list.IndexOf("GZ"), 1);
}

}  // namespace
