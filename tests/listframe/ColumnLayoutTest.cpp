// Columns that fit and stay: a double click on a title's divider fits the column to what it
// shows (rendered: the text is no longer cut), and widths, order, hidden columns and the sort
// come back for the same user's settings file only.

#include <gtest/gtest.h>

#include <QTest>
#include <fstream>

#include "ListFrameFixtures.h"
#include "hostapi/qvIniFile.h"
#include "hostapi/qvLib.h"
#include "platform/widgets/DBGridEh.h"
#include "tests/support/TestFolder.h"

namespace {

const char *const kSampledName = "松花江中证500指数混合型证券投资基金（0099）之增强份额";

// A long name in the first row and a longer one far below the visible rows.
RecordsetPtr longNames() {
    auto rs = rowsWithKeys({});
    rs->appendRow(
        {Variant(1), Variant("珠江债券增强债券型证券投资基金（0001）"), Variant(1), Variant(0)});
    for (int key = 2; key < 200; ++key)
        rs->appendRow({Variant(key), Variant("账套"), Variant(1), Variant(0)});
    rs->appendRow({Variant(200), Variant(kSampledName), Variant(1), Variant(0)});
    return rs;
}

TEST(ColumnFit, DoubleClickOnTheDividerFitsTitleAndTexts) {
    BoundFrame f(longNames());
    TColumnEh *name = f.frame.FindColumn("vc_name", true);
    f.frame.ApplyColumnSpec(name, "title=账套名称,width=40");
    f.frame.FindColumn("l_ztbh", true);
    int opened = 0;
    f.frame.DBGridEh1()->OnDblClick = {&f, [&](TDBGridEh *) { ++opened; }};
    f.frame.resize(900, 300);
    f.frame.show();
    TDBGridEh *grid = f.frame.DBGridEh1();
    const int gridCol = grid->DataColToGridCol(name->Index());
    grid->grab();
    EXPECT_FALSE(grid->CutCellText(gridCol, 1).isEmpty());  // cut at 40 px

    const QRect title = grid->CellRect(gridCol, 0);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {},
                       grid->viewport()->mapFrom(grid, QPoint(title.right(), title.center().y())));
    EXPECT_EQ(opened, 0);  // a fit, not a double click on a record
    EXPECT_GT(name->Width(), 40);
    grid->grab();  // paint at the new width
    EXPECT_TRUE(grid->CutCellText(gridCol, 1).isEmpty());
    // The sampled record far below the visible rows counts too.
    const int fitted = name->Width();
    const QFontMetrics metrics(grid->font());
    EXPECT_GE(fitted, metrics.horizontalAdvance(QString::fromUtf8(kSampledName)));
}

// A frame over account sets that remembers its layout under "Test", loaded through RefreshData.
struct RememberingFrame {
    TBaseListFrame frame;
    std::unique_ptr<TADODataSet> data = adoDataSet(accountRows(5));

    RememberingFrame() {
        frame.setLookField("l_ztbh");
        frame.setSortEnabled(true);
        frame.ApplyColumnSpec(frame.FindColumn("l_ztbh", true), "title=账套号,width=60");
        frame.ApplyColumnSpec(frame.FindColumn("vc_name", true), "title=账套,width=120");
        frame.ApplyColumnSpec(frame.FindColumn("l_errCode", true), "title=结果,width=50");
        frame.setOnRefresh({this, [this](TDataSet *&dataSet) { dataSet = data.get(); }});
        frame.setLayoutKey("Test");
        frame.RefreshData();
    }
    TColumnEh *column(const char *field) { return frame.FindColumn(field, false); }
};

TEST(ColumnLayout, RememberedPerUserSettingsFile) {
    TestFolder folder("layout");
    const std::string alice = (folder.path() / "alice.ini").string();
    const std::string bob = (folder.path() / "bob.ini").string();
    IniFilename() = alice;
    {
        RememberingFrame f;
        f.column("vc_name")->setWidth(222);
        f.column("l_errCode")->setVisible(false);
        f.column("l_ztbh")->setIndex(2);
        TColumnEh *name = f.column("vc_name");
        f.frame.DBGridEh1TitleBtnClick(f.frame.DBGridEh1(), name->Index(), name);
        f.frame.DBGridEh1TitleBtnClick(f.frame.DBGridEh1(), name->Index(), name);  // DESC
    }
    struct Case {
        const char *user;
        std::string file;
        int nameWidth;
        bool codeVisible;
        int keyIndex;
        std::string sort;
    };
    const Case cases[] = {
        {"the same user", alice, 222, false, 2, "vc_name DESC"},
        {"another user", bob, 120, true, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.user);
        IniFilename() = c.file;
        RememberingFrame f;
        EXPECT_EQ(f.column("vc_name")->Width(), c.nameWidth);
        EXPECT_EQ(f.column("l_errCode")->Visible(), c.codeVisible);
        EXPECT_EQ(f.column("l_ztbh")->Index(), c.keyIndex);
        EXPECT_EQ(f.data->Sort(), c.sort);
        EXPECT_EQ(f.column("vc_name")->Title().SortMarker(), c.sort.empty() ? smNoneEh : smDownEh);
    }
    IniFilename().clear();
}

TEST(ColumnLayout, ForeignValuesAreIgnored) {
    TestFolder folder("foreign");
    IniFilename() = (folder.path() / "edited.ini").string();
    TqvIniFile(IniFilename())
        .WriteStrings("ListLayout.Test", {{"col.vc_name", "1,abc,1"},
                                          {"col.l_errCode", "0,99999,0"},
                                          {"col.l_ztbh", "0,70,0"},
                                          {"col.nosuch", "0,10,1"},
                                          {"SortBy", "vc_name; DROP"}});
    RememberingFrame f;
    EXPECT_EQ(f.column("vc_name")->Width(), 120);     // not a number: left as it was
    EXPECT_EQ(f.column("l_errCode")->Width(), 2000);  // capped
    EXPECT_TRUE(f.column("l_ztbh")->Visible() || f.column("l_errCode")->Visible() ||
                f.column("vc_name")->Visible());  // never all hidden
    EXPECT_EQ(f.data->Sort(), "");                // not a sort of this list
    IniFilename().clear();
}

}  // namespace
