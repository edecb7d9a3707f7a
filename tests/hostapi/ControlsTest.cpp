/*
 * Exercises two input controls without a user: a combo box whose items carry a separate value, and
 * a date picker with an optional check box. The tests set state through the controls' own methods
 * or through the Qt widgets inside and read it back the other way, so the two views must stay in
 * step. The last test shows both controls in a row and can save a picture of it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>

#include "hostapi/qvControls.h"
#include "platform/data/Exceptions.h"
#include "platform/data/OleDate.h"

namespace {

// Saves a picture only when QV_SNAPSHOT_DIR names a folder. In an ordinary run it does nothing.
void snapshot(QWidget &w, const char *name) {
    if (const QByteArray dir = qgetenv("QV_SNAPSHOT_DIR"); !dir.isEmpty())
        w.grab().save(QString::fromLocal8Bit(dir) + "/" + name);
}

TEST(ComboBoxValue, ValueReadsTheSelectedItemsValueAndWritingSelects) {
    TqvComboBoxValue combo;
    // An empty box and a box with nothing selected both give "" and index -1.
    EXPECT_EQ(combo.Value(), "");
    EXPECT_EQ(combo.ItemIndex(), -1);
    combo.AddItemValue("", "99");
    combo.AddItemValue("等于", "0");
    combo.AddItemValue("不等于", "1");
    combo.AddItemValue("等于（重复）", "0");
    EXPECT_EQ(combo.Items(), (std::vector<std::string>{"", "等于", "不等于", "等于（重复）"}));
    EXPECT_EQ(combo.Values(), (std::vector<std::string>{"99", "0", "1", "0"}));
    EXPECT_EQ(combo.ItemIndex(), 0);  // the first item added is selected, as in a list box
    combo.setItemIndex(2);
    EXPECT_EQ(combo.Value(), "1");

    int changed = 0;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++changed; });
    combo.setValue("0");
    EXPECT_EQ(combo.ItemIndex(), 1);  // the first item with that value
    // Going from item 2 to item 1 is one change, so listeners hear of it once.
    EXPECT_EQ(changed, 1);
    combo.setValue("7");  // no item has it: nothing selected
    EXPECT_EQ(combo.ItemIndex(), -1);
    EXPECT_EQ(combo.Value(), "");

    combo.Clear();
    EXPECT_EQ(combo.count(), 0);
    EXPECT_TRUE(combo.Values().empty());
}

// Values are matched to items by position. Missing ones at the end read as "", and those beyond
// the last item are dropped.
TEST(ComboBoxValue, ValuesPairWithItemsGivenApart) {
    TqvComboBoxValue combo;
    combo.addItems(
        {QStringLiteral("账套"), QStringLiteral("报错来源"), QStringLiteral("异常信息")});
    combo.setValues({"vc_name", "vc_source"});
    EXPECT_EQ(combo.Values(), (std::vector<std::string>{"vc_name", "vc_source", ""}));
    combo.setValue("vc_source");
    EXPECT_EQ(combo.currentText(), QStringLiteral("报错来源"));
    combo.setValues({"a", "b", "c", "dropped"});
    EXPECT_EQ(combo.Values(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(DateTimePicker, KeepsTheDateAndTheCheckBox) {
    TqvfDateTimePicker picker;
    // A whole number of days, so the time of day is midnight.
    const double day = *encodeOleDate({2025, 12, 22});
    picker.SetDateTime(day);
    EXPECT_EQ(picker.DateTime(), day);
    EXPECT_EQ(picker.dateEdit()->date(), QDate(2025, 12, 22));
    EXPECT_EQ(picker.DateValue().type(), VarType::Date);
    EXPECT_EQ(picker.DateValue().toDate(), day);

    // Without a check box shown, the date counts whatever the box holds.
    picker.setChecked(false);
    EXPECT_FALSE(picker.DateValue().isNull());
    picker.setShowCheckbox(true);
    EXPECT_TRUE(picker.ShowCheckbox());
    // The box was unticked while hidden. That state was kept and counts as soon as the box is
    // shown.
    EXPECT_TRUE(picker.DateValue().isNull());
    EXPECT_FALSE(picker.dateEdit()->isEnabled());
    picker.checkBox()->click();  // the user ticks it
    EXPECT_TRUE(picker.Checked());
    EXPECT_TRUE(picker.dateEdit()->isEnabled());
    EXPECT_EQ(picker.DateValue().toDate(), day);

    // Picking another day keeps the time of day given.
    picker.SetDateTime(day + 0.5);
    picker.dateEdit()->setDate(QDate(2026, 1, 5));
    // The 0.5 given before is half a day, so the new date comes with 12:00.
    EXPECT_EQ(picker.DateTime(), *encodeOleDate({2026, 1, 5, 12}));
    picker.SetDateTime(-1.25);
    // In an OLE date the whole part counts days from 1899-12-30 and the fraction is the time
    // within the day, even below zero: -1.25 is 1899-12-29 at 06:00, not 18:00 on the day before.
    EXPECT_EQ(picker.dateEdit()->date(), QDate(1899, 12, 29));
    EXPECT_EQ(picker.DateTime(), -1.25);

    EXPECT_THROW(picker.SetDateTime(1e9), EVariantError);
    EXPECT_THROW(picker.SetDateTime(std::nan("")), EVariantError);
    // A refused date changes nothing: the last accepted one stays.
    EXPECT_EQ(picker.DateTime(), -1.25);
}

TEST(Controls, LookRightTogether) {
    // The row owns the controls made below through Qt's parent links and deletes them when it goes
    // out of scope.
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *field = new TqvComboBoxValue(&row);
    field->AddItemValue("账套", "vc_name");
    auto *op = new TqvComboBoxValue(&row);
    op->AddItemValue("等于", "0");
    auto *picker = new TqvfDateTimePicker(&row);
    picker->SetDateTime(*encodeOleDate({2025, 12, 22}));
    picker->setShowCheckbox(true);
    layout->addWidget(field);
    layout->addWidget(op);
    layout->addWidget(picker);
    row.resize(420, 32);
    row.show();
    // Lets Qt handle the pending show and layout events, so that visibility and width are settled
    // before they are checked.
    QApplication::processEvents();
    EXPECT_TRUE(picker->checkBox()->isVisible());
    EXPECT_GT(picker->dateEdit()->width(), 60);
    snapshot(row, "controls.png");
}

}  // namespace
