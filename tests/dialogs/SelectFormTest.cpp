/*
 * Tests the filter dialog on its own: how a row's operators and editor follow the type of its
 * field, how rows are added, and how the [LastSelect] section of the settings file carries
 * conditions from one OK to the next opening. Restoring happens when the form is shown, so a test
 * writes the file and offers the fields before show or ShowModal. Saving belongs to OK alone and
 * needs a file that already exists. Rows are numbered from 1 to 10.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "context/qvPubUtils.h"
#include "dialogs/SelectForm.h"
#include "hostapi/qvControls.h"
#include "hostapi/qvIniFile.h"
#include "platform/widgets/CurrencyEdit.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;

// A dialog offering a text, a number and a date field, as the filter command fills it, with
// the host's settings file in a folder of its own.
class SelectFormTest : public ::testing::Test {
protected:
    void SetUp() override { IniFilename() = m_path; }
    // The settings path and the message box hook are global; left set, they would point later
    // tests at a folder that is gone.
    void TearDown() override {
        IniFilename().clear();
        SetMsgBoxHook({});
    }

    static void offerFields(TSelectForm &form) {
        // Types match the fields by position, in the order of the addField calls below.
        form.FieldTypes() = {"string", "number", "date", ""};
        form.addField("账套", "vc_name");
        form.addField("金额", "en_amount");
        form.addField("日期", "d_date");
        // Fits row 1 to the first field's type, which gives it the text operators and the text
        // editor.
        form.zd1Change();
    }
    // Binary mode here and in readFile keeps the bytes as they are, so a test can compare the
    // whole file before and after.
    void writeFile(const std::string &text) const {
        std::ofstream(m_path, std::ios::binary) << text;
    }
    std::string readFile() const {
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Three rows of the three types: a name containing "账套1", an amount above 1234.5 and a
    // date before 2026-12-20.
    static void stateThreeConditions(TSelectForm &form) {
        form.Edit(1)->setText(QStringLiteral("账套1"));
        form.tj(1)->setValue("4");
        form.ToolButton1Click(form.ToolButton1());
        form.zd(2)->setItemIndex(1);
        // Has to come before the operator is chosen: it swaps in the number operators, and the
        // text list the row starts with has no "6".
        form.zdChange(2);
        form.cEdit(2)->setValue(1234.5);
        form.tj(2)->setValue("6");
        form.ToolButton1Click(form.ToolButton1());
        form.zd(3)->setItemIndex(2);
        form.zdChange(3);
        form.dEdit(3)->SetDateTime(*encodeDate(2026, 12, 20));
        form.tj(3)->setValue("7");
    }
    static std::optional<double> encodeDate(int y, int m, int d) {
        // Counts days from 1899-12-30, the zero day of TDateTime, so 1900-01-01 gives 2.
        return QDate(1899, 12, 30).daysTo(QDate(y, m, d));
    }

    // The three members are initialised in this order, and each of the later two is built from the
    // one before it.
    TestFolder m_folder{"qvselect"};
    fs::path m_dir = m_folder.path();
    std::string m_path = (m_dir / "host.ini").string();
};

TEST_F(SelectFormTest, FirstUseShowsOneRowOnTheFirstField) {
    TSelectForm form;
    offerFields(form);
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("筛选条件设置"));
    EXPECT_EQ(form.RowCount(), 1);
    EXPECT_EQ(form.OuterHeight(), 150);
    EXPECT_TRUE(form.PanelHead()->isHidden());
    EXPECT_EQ(form.zd(1)->Value(), "vc_name");
    EXPECT_EQ(form.tj(1)->currentText(), QStringLiteral("等于"));
    EXPECT_FALSE(form.Edit(1)->isHidden());
    EXPECT_TRUE(form.zd(2)->isHidden());
    EXPECT_FALSE(fs::exists(m_path));  // never created
    // Past the tenth row the accessor returns null.
    EXPECT_EQ(form.zd(11), nullptr);
}

TEST_F(SelectFormTest, TheRowFollowsTheTypeOfItsField) {
    TSelectForm form;
    offerFields(form);
    auto codes = [&form] { return form.tj(1)->Values(); };
    // Text offers "4" (contains) and "5" but no ordering; number and date drop those two for "6"
    // and "7", the comparisons above and below.
    EXPECT_EQ(codes(), (std::vector<std::string>{"99", "0", "1", "2", "3", "4", "5"}));
    form.Edit(1)->setText("kept");

    form.zd(1)->setItemIndex(1);
    form.zdChange(1);
    EXPECT_EQ(codes(), (std::vector<std::string>{"99", "0", "1", "6", "7"}));
    EXPECT_EQ(form.tj(1)->Value(), "0");
    EXPECT_TRUE(form.Edit(1)->isHidden());
    EXPECT_FALSE(form.cEdit(1)->isHidden());
    EXPECT_EQ(form.Edit(1)->text(), "kept");  // the hidden editor keeps what was typed

    form.zd(1)->setItemIndex(2);
    form.zdChange(1);
    EXPECT_EQ(codes(), (std::vector<std::string>{"99", "0", "1", "6", "7"}));
    EXPECT_FALSE(form.dEdit(1)->isHidden());
    EXPECT_TRUE(form.cEdit(1)->isHidden());
    EXPECT_TRUE(form.dEdit(1)->ShowCheckbox());
    EXPECT_TRUE(form.dEdit(1)->Checked());
    // A date editor that was never filled in starts ticked, on the business date.
    EXPECT_EQ(form.dEdit(1)->DateTime(), GetBusinessDate());
}

TEST_F(SelectFormTest, AddingRowsGrowsTheFormUpToTen) {
    TSelectForm form;
    offerFields(form);
    form.show();
    const int top = form.y();
    for (int k = 2; k <= 10; ++k) {
        form.ToolButton1Click(form.ToolButton1());
        EXPECT_EQ(form.RowCount(), k);
        EXPECT_EQ(form.OuterHeight(), 150 + 30 * (k - 1));
        // Each row adds 30 to the height and moves the form up by half of that, so its middle
        // stays put. With three rows the height is 210 and the top is 30 higher.
        EXPECT_EQ(form.y(), top - 15 * (k - 1));
        EXPECT_FALSE(form.zd(k)->isHidden());
        EXPECT_EQ(form.zd(k)->ItemIndex(), 0);
        EXPECT_EQ(form.tj(k)->Value(), "0");
    }
    EXPECT_FALSE(form.ToolButton1()->isEnabled());
    // Calls the handler directly, past the disabled button, so the limit must hold in the handler
    // too.
    form.ToolButton1Click(form.ToolButton1());  // no eleventh row
    EXPECT_EQ(form.RowCount(), 10);
}

TEST_F(SelectFormTest, OkRemembersTheRowsAndTheNextOpeningRestoresThem) {
    // The file must be there for OK to save into, and the foreign section must outlive the save.
    writeFile("[Other]\nkeep=1\n");
    {
        TSelectForm form;
        offerFields(form);
        stateThreeConditions(form);
        form.dEdit(3)->setChecked(false);  // the tick is not remembered
        QTimer::singleShot(0, &form, [&form] { form.BBtnOK()->click(); });
        EXPECT_EQ(form.ShowModal(), mrOK);
    }
    // Reads the file with a fresh reader, so the checks see what was really written and not what
    // the form remembers.
    const TqvIniFile ini(m_path);
    EXPECT_EQ(ini.ReadInteger("LastSelect", "iCount", 0), 3);
    EXPECT_EQ(ini.ReadString("LastSelect", "FieldValue1", ""), "账套1");
    EXPECT_EQ(ini.ReadString("LastSelect", "FieldName2", ""), "en_amount");
    // Numbers are stored plain, without the grouping the editor displays as 1,234.50.
    EXPECT_EQ(ini.ReadString("LastSelect", "FieldValue2", ""), "1234.5");
    EXPECT_EQ(ini.ReadString("LastSelect", "FieldTJ3", ""), "7");
    EXPECT_EQ(ini.ReadString("LastSelect", "FieldValue3", ""), "2026-12-20");
    EXPECT_EQ(ini.ReadString("Other", "keep", ""), "1");

    TSelectForm again;
    offerFields(again);
    again.show();
    EXPECT_EQ(again.RowCount(), 3);
    // Every restored entry adds 30, the first included: 240 here, where three rows added by hand
    // make 210.
    EXPECT_EQ(again.OuterHeight(), 150 + 30 * 3);
    EXPECT_EQ(again.Edit(1)->text(), QStringLiteral("账套1"));
    EXPECT_EQ(again.tj(1)->Value(), "4");
    EXPECT_EQ(again.zd(2)->Value(), "en_amount");
    EXPECT_DOUBLE_EQ(again.cEdit(2)->Value(), 1234.5);
    EXPECT_EQ(again.cEdit(2)->text(), "1,234.50");
    EXPECT_EQ(again.tj(2)->Value(), "6");
    EXPECT_EQ(again.dEdit(3)->DateTime(), *encodeDate(2026, 12, 20));
    EXPECT_TRUE(again.dEdit(3)->Checked());
    // The row record carries the displayed text, so the number below comes with its grouping and
    // two decimals, unlike the stored one.
    EXPECT_EQ(again.row(3).dateText, "2026-12-20");
    EXPECT_EQ(again.row(2).numberText, "1,234.50");
}

// Writes a [LastSelect] section for each case and compares the rows shown. An entry that is
// skipped leaves no gap: with "gone" in the middle, d_date moves up from entry 3 to row 2.
TEST_F(SelectFormTest, RestoreTakesOnlyUsableEntriesDenselyNumbered) {
    struct Case {
        const char *name;
        std::string section;
        std::vector<std::string> fields;  // the restored rows' field names
        bool buttonEnabled;
    };
    // One entry more than the form has rows.
    std::string eleven = "[LastSelect]\niCount=11\n";
    for (int i = 1; i <= 11; ++i)
        eleven += "FieldName" + std::to_string(i) + "=vc_name\n";
    // A name holding a comma, a space or quotes, or no name at all, matches no field. In the huge
    // count case entry 7 is found although 1 to 6 are absent, and "FieldName07" does not pass for
    // it.
    const Case cases[] = {
        {"unknown field skipped",
         "[LastSelect]\niCount=3\nFieldName1=vc_name\nFieldName2=gone\nFieldName3=d_date\n",
         {"vc_name", "d_date"},
         true},
        {"quoted names never restored",
         "[LastSelect]\niCount=4\nFieldName1=vc_name,en_amount\nFieldName2=vc name\n"
         "FieldName3=\"vc_name\"\nFieldName4=\n",
         {},
         true},
        {"iCount bounds the entries",
         "[LastSelect]\niCount=1\nFieldName1=vc_name\nFieldName2=d_date\n",
         {"vc_name"},
         true},
        {"a huge count costs nothing",
         "[LastSelect]\niCount=2147483647\nFieldName7=en_amount\nFieldName07=vc_name\n",
         {"en_amount"},
         true},
        {"no section", "[Other]\na=1\n", {}, true},
        {"eleven entries give ten rows", eleven, std::vector<std::string>(10, "vc_name"), false},
    };
    for (const Case &c : cases) {
        writeFile(c.section);
        TSelectForm form;
        offerFields(form);
        form.show();
        std::vector<std::string> restored;
        // With nothing restored the form still shows one row on the first field, which must not be
        // taken for a restored one.
        if (!c.fields.empty())
            for (int n = 1; n <= form.RowCount(); ++n)
                restored.push_back(form.zd(n)->Value());
        EXPECT_EQ(restored, c.fields) << c.name;
        EXPECT_EQ(form.RowCount(), std::max<int>(1, static_cast<int>(c.fields.size()))) << c.name;
        EXPECT_EQ(form.ToolButton1()->isEnabled(), c.buttonEnabled) << c.name;
        // The height tells the two single-row states apart: 150 when nothing was restored, 180
        // when one entry was.
        EXPECT_EQ(form.OuterHeight(), 150 + 30 * static_cast<int>(c.fields.size())) << c.name;
    }
}

TEST_F(SelectFormTest, UnreadableValuesRestoreAsZeroAndTheBusinessDate) {
    // Three bad or partial entries: a number with letters after it, a date with month 13, and an
    // operator that belongs to text fields only.
    writeFile(
        "[LastSelect]\niCount=3\nFieldName1=en_amount\nFieldValue1=12abc\nFieldName2=d_date\n"
        "FieldValue2=2026-13-45\nFieldName3=en_amount\nFieldTJ3=4\nFieldValue3=-0.5\n");
    TSelectForm form;
    offerFields(form);
    // A value that is already there, to show that restoring overwrites it and does not merely
    // leave the editor at its default.
    form.cEdit(1)->setValue(7);
    form.show();
    ASSERT_EQ(form.RowCount(), 3);
    // "12abc" counts as unreadable as a whole; the leading 12 is not used.
    EXPECT_EQ(form.cEdit(1)->Value(), 0.0);
    EXPECT_EQ(form.tj(1)->Value(), "0");  // no operator saved: "等于"
    EXPECT_EQ(form.dEdit(2)->DateTime(), GetBusinessDate());
    EXPECT_DOUBLE_EQ(form.cEdit(3)->Value(), -0.5);
    // An operator that the list lacks leaves nothing selected, whereas a missing one falls back to
    // "0".
    EXPECT_EQ(form.tj(3)->ItemIndex(), -1);  // "包含" is no number operator
}

TEST_F(SelectFormTest, OkWithoutTheSettingsFileCreatesNothing) {
    TSelectForm form;
    offerFields(form);
    QTimer::singleShot(0, &form, [&form] { form.BBtnOK()->click(); });
    EXPECT_EQ(form.ShowModal(), mrOK);
    EXPECT_FALSE(fs::exists(m_path));
}

// A file-size limit makes the save fail as a full disk does.
TEST_F(SelectFormTest, AFailedSaveKeepsTheOldFileAndStillClosesWithOk) {
    std::string before = "[LastSelect]\niCount=1\nFieldName1=vc_name\n";
    // The padding brings the file to 311 bytes, well over the 64-byte limit set below, so a
    // rewritten file cannot fit.
    for (int i = 0; i < 20; ++i)
        before += "Other" + std::to_string(i) + "=value\n";
    writeFile(before);
    std::vector<std::string> warnings;
    SetMsgBoxHook([&warnings](const std::string &text, const std::string &, int flags) {
        warnings.push_back(text);
        EXPECT_EQ(flags, 48);
    });
    TSelectForm form;
    offerFields(form);
    stateThreeConditions(form);

    int result = 0;
    {
        // The limit covers only the dialog run: the old file is written before it, and the checks
        // come after it is lifted.
        const FileSizeLimit limit(64);
        // Without a working limit the save would succeed and the test would prove nothing.
        ASSERT_TRUE(limit.active());
        QTimer::singleShot(0, &form, [&form] { form.BBtnOK()->click(); });
        result = form.ShowModal();
    }

    EXPECT_EQ(result, mrOK);
    // The failed write must not have touched the old file, not even by truncating it.
    EXPECT_EQ(readFile(), before);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("筛选条件未能保存"), std::string::npos);
    int files = 0;
    for ([[maybe_unused]] const auto &entry : fs::directory_iterator(m_dir))
        ++files;
    // Only host.ini may remain; a second entry would be a half-written file left behind by the
    // save.
    EXPECT_EQ(files, 1);
}

TEST_F(SelectFormTest, CancelLeavesTheMemoryAlone) {
    writeFile("[LastSelect]\niCount=1\nFieldName1=d_date\n");
    const std::string before = readFile();
    TSelectForm form;
    offerFields(form);
    // Changes the dialog first, so there is something that Cancel has to discard.
    form.ToolButton1Click(form.ToolButton1());
    QTimer::singleShot(0, &form, [&form] { form.BBtnCancel()->click(); });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(readFile(), before);
}

TEST_F(SelectFormTest, RendersThreeRowsOfTheThreeTypes) {
    TSelectForm form;
    offerFields(form);
    stateThreeConditions(form);
    form.show();
    // Handles pending layout and paint events before the picture is taken.
    QCoreApplication::processEvents();
    const QImage image = form.grab().toImage();
    // The picture lands one folder above the test program for viewing by eye; the test does not
    // depend on the save succeeding.
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .absoluteFilePath("../select_form_three_rows.png");
    image.save(path);
    // Each row's editor is where the design puts it and is painted (not the bare form colour).
    const QColor face = form.palette().color(QPalette::Window);
    for (QWidget *editor :
         std::initializer_list<QWidget *>{form.Edit(1), form.cEdit(2), form.dEdit(3)}) {
        EXPECT_TRUE(editor->isVisible());
        // In form coordinates, which are also the pixel coordinates of the grabbed picture.
        const QRect area(editor->mapTo(&form, QPoint(0, 0)), editor->size());
        EXPECT_TRUE(form.rect().contains(area)) << editor->objectName().toStdString();
        int painted = 0;
        // Walks the editor's middle line, leaving out two pixels at each end for the frame, and
        // counts the pixels that differ from the form colour. More than half the width must
        // differ, which an editor that was not painted could not reach.
        for (int x = area.left() + 2; x < area.right() - 2; ++x)
            painted += image.pixelColor(x, area.center().y()) != face;
        EXPECT_GT(painted, area.width() / 2) << editor->objectName().toStdString();
    }
    EXPECT_EQ(form.cEdit(2)->text(), "1,234.50");
}

}  // namespace
