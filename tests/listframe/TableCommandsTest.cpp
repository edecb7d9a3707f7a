// The list frame's table commands on both dataset kinds: selected rows to the clipboard (text
// and HTML, titles first, texts as shown, in the grid's order) and the whole list to a file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <fstream>
#include <sstream>

#include "ListFrameFixtures.h"
#include "hostapi/qvLib.h"
#include "listframe/ExportFileDialog.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/DBGridEh.h"
#include "tests/support/TestFolder.h"

namespace {

// Serial numbers, a key, a name, a coded column shown by captions and a hidden column.
struct TableFrame {
    // Members are built in this order and destroyed in reverse, so the data set goes while the
    // frame and its data source still exist.
    TBaseListFrame frame;
    std::unique_ptr<TDataSet> data;

    TableFrame(Kind kind, const std::vector<int> &keys) : data(makeDataSet(kind, keys)) {
        frame.setLookField("l_ztbh");
        frame.ApplyColumnSpec(frame.FindColumn("l_ztbh", true), "title=账套号,width=60");
        frame.ApplyColumnSpec(frame.FindColumn("vc_name", true), "title=账套,width=200");
        // Keys and captions are paired by position: 0 is 正常, 1 is 警告, 2 is 错误. The texts expected
        // in the tests fit a code of key mod 3: key 4 gives 1 and 警告, key 5 gives 2 and 错误, key 9
        // gives 0 and 正常.
        TColumnEh *code = frame.FindColumn("l_errCode", true);
        code->Title().setCaption(QStringLiteral("结果"));
        code->KeyList().setCommaText("0,1,2");
        code->PickList().setCommaText("正常,警告,错误");
        // A hidden column must not reach the clipboard or the file, so the expected rows have four
        // fields: the serial number and three visible columns.
        frame.FindColumn("l_flag", true)->setVisible(false);
        frame.setbShowSerialNO(true);
        frame.dsData()->setDataSet(data.get());
        frame.resize(600, 300);
    }
};

// Binary mode hands over the BOM and the CRLFs untouched, so the tests can compare the file byte
// for byte.
std::string readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const char *kindName(Kind kind) {
    return kind == Kind::Ado ? "ADO" : "non-ADO";
}

TEST(CopyRows, SelectedRowsInGridOrderWithTitlesAsShown) {
    struct Case {
        const char *name;
        bool multiSelect;
        std::vector<int> select;  // keys, in the order they are picked
        int current;              // record number
        QString text;
    };
    const QString titles = QStringLiteral("序号\t账套号\t账套\t结果\r\n");
    // The serial number is the row's place in the grid, not in the selection: of the keys 4, 5, 7,
    // picking 7 and then 4 gives the serials 1 and 3, and 4 comes first.
    const Case cases[] = {
        {"nothing selected: the current row",
         false,
         {},
         2,
         titles + QStringLiteral("2\t5\t账套5\t错误\r\n")},
        {"picked out of order",
         true,
         {7, 4},
         1,
         titles + QStringLiteral("1\t4\t账套4\t警告\r\n3\t7\t账套7\t警告\r\n")},
        {"multi-selection with nothing selected",
         true,
         {},
         3,
         titles + QStringLiteral("3\t7\t账套7\t警告\r\n")},
    };
    for (const Kind kind : {Kind::Ado, Kind::Mem}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(kindName(kind)) + ": " + c.name);
            // A new frame for each case keeps the selection and the cursor of the last one out of
            // the next.
            TableFrame f(kind, {4, 5, 7});
            f.frame.setMultiSelect(c.multiSelect);
            if (c.multiSelect) {
                // SelectedNodes() gives read-only access, so the cast lets the test fill the list
                // directly. Its entries are values of the look field l_ztbh, not record numbers.
                const_cast<TVariantList *>(f.frame.SelectedNodes())->Clear();
                for (int key : c.select)
                    const_cast<TVariantList *>(f.frame.SelectedNodes())->Add(Variant(key));
            }
            f.data->setRecNo(c.current);
            f.frame.acCopyRows()->Execute();
            const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
            ASSERT_NE(copied, nullptr);
            EXPECT_EQ(copied->text(), c.text);
            const QString html = copied->html();
            EXPECT_TRUE(html.contains(QStringLiteral("<tr><th>序号</th><th>账套号</th>")));
            // One table row per text line, titles included: two picked rows give three of each.
            // This holds because no cell here contains a line break.
            EXPECT_EQ(html.count(QStringLiteral("<tr>")), c.text.count(QStringLiteral("\r\n")));
            EXPECT_FALSE(html.contains(QStringLiteral("l_flag")));
            EXPECT_EQ(f.data->RecNo(), c.current);  // the cursor stays
        }
    }
}

TEST(CopyRows, CtrlAltCCopiesRowsWhileCtrlCStillCopiesTheCell) {
    TableFrame f(Kind::Ado, {4, 5});
    f.frame.show();
    TDBGridEh *grid = f.frame.DBGridEh1();
    grid->setFocus();
    // Ctrl+C takes the cell where the selected column meets the current record, here vc_name of
    // record 2.
    grid->setSelectedIndex(f.frame.FindColumn("vc_name", false)->Index());
    f.data->setRecNo(2);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("账套5"));
    // The clipboard still holds the cell's text, so the new content proves that this shortcut ran.
    // No row is picked, so the current one is copied.
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("序号\t账套号\t账套\t结果\r\n2\t5\t账套5\t错误\r\n"));
}

TEST(ExportCommand, WritesEveryRecordAsFilteredAndSorted) {
    TestFolder folder("export");
    TableFrame f(Kind::Ado, {4, 5, 7, 9, 10});
    auto *ado = static_cast<TADODataSet *>(f.data.get());
    // The filter drops key 4 and the sort turns the rest into 10, 9, 7, 5. Serial numbers follow
    // that order, so key 10 becomes number 1.
    ado->setFilter("l_ztbh > 4");
    ado->setSort("l_ztbh DESC");
    // The command suggests an .xlsx name but the chooser answers with .csv: the format must follow
    // the chosen path.
    const std::string path = (folder.path() / "list.csv").string();
    std::vector<std::string> messages;
    // Both hooks stand in for dialogs that would wait for a user. They capture locals by
    // reference, so they must be cleared before this function returns.
    SetMsgBoxHook(
        [&](const std::string &text, const std::string &, int) { messages.push_back(text); });
    SetExportPathChooser([&](QWidget *, const QString &suggested) {
        EXPECT_TRUE(suggested.endsWith(QStringLiteral(".xlsx")));
        return QString::fromStdString(path);
    });
    f.frame.acExport()->Execute();
    // Cleared ahead of the checks, because a failing ASSERT returns at once and would leave the
    // hooks pointing at dead locals.
    SetExportPathChooser({});
    SetMsgBoxHook({});
    EXPECT_EQ(readFile(path),
              "\xEF\xBB\xBF序号,账套号,账套,结果\r\n1,10,账套10,警告\r\n"
              "2,9,账套9,正常\r\n3,7,账套7,警告\r\n4,5,账套5,错误\r\n");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("已导出 4 条记录"), std::string::npos);
}

TEST(ExportCommand, DataReloadedMidwayFailsAndLeavesNoFile) {
    TestFolder folder("reload");
    TableFrame f(Kind::Mem, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    // Enough rows for a progress call to arrive while some are written and others still wait.
    std::vector<int> many(10000);
    for (int i = 0; i < 10000; ++i)
        many[static_cast<std::size_t>(i)] = i + 1;
    f.data = makeDataSet(Kind::Mem, many);
    f.frame.dsData()->setDataSet(f.data.get());
    // The same keys as the first set, so the export has to notice the exchange of the data set
    // itself, not a difference in its values.
    auto other = makeDataSet(Kind::Mem, many);
    const auto path = folder.path() / "list.xlsx";
    const ExportResult result = f.frame.ExportToFile(
        QString::fromStdString(path.string()), [&](std::int64_t done, std::int64_t) {
            if (done > 0)
                f.frame.dsData()->setDataSet(other.get());  // a reload while events run
            // Going on rules out a cancel as the cause: the failure has to come from the changed
            // data.
            return true;
        });
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error.find("数据已经改变"), std::string::npos) << result.error;
    // Neither the target nor a temporary file may remain.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
