#include <QToolTip>
#include <functional>

#include "listframe/BaseListFrame.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/ColumnEh.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/MenuItem.h"
#include "progress/FrameLoadStatus.h"
#include "progress/ProgressUnitState.h"
#include "progress/qvProgressFrame.h"
#include "tests/progress/FrameFixture.h"
#include "tests/support/LiquidateConfirm.h"

namespace {

struct ExceptionRow {
    int ztbh;
    int errCode;
    const char *source;
};

// All rows have the same error text, so entries differ in their key by account set and code alone.
// The account set's name is made from its number.
std::string exceptionsXml(const std::vector<ExceptionRow> &rows) {
    std::vector<std::vector<Variant>> values;
    for (const ExceptionRow &row : rows)
        values.push_back({Variant(row.ztbh), Variant(row.errCode), Variant("估值表未生成"),
                          Variant("账套" + std::to_string(row.ztbh)), Variant(row.source),
                          Variant("请检查")});
    return ExceptionsXml(values);
}

// The clearing request's reply, with the number of exceptions cleared; 0 stands for a refusal.
std::string clearedXml(int count) {
    return RowsetXml({{"l_count", RsType::Integer}}, {{Variant(count)}});
}

class ExceptionList : public LoadedFrameFixture<TFrameProgress> {
protected:
    ExceptionList() : LoadedFrameFixture({817, 600}) {}
    // Has to set the replies before the first load. Codes -90001 and -90020 are the two ends of
    // the accepted range, -90000 and -90021 the nearest codes outside it. The overview has its
    // column but no rows, as these tests are about the list.
    void prepareLoad() override {
        confirm = std::make_unique<LiquidateConfirm>();
        ASSERT_TRUE(confirm->installed());
        service.reply("ProcessOverview", RowsetXml({{"l_type", RsType::Integer}}, {}));
        service.reply("ProcessException", exceptionsXml({{1, -90001, "RZQS"},
                                                         {2, -90020, "DZDZ"},
                                                         {3, -90000, "GZ"},
                                                         {4, -90021, "PLZZ"}}));
    }
    // A failed ASSERT in prepareLoad leaves just that function, so SetUp checks for it before it
    // uses the frame.
    void SetUp() override {
        LoadedFrameFixture::SetUp();
        if (!HasFatalFailure())
            frame->LoadProgress();
    }
    void TearDown() override {
        confirm.reset();
        LoadedFrameFixture::TearDown();
    }

    TBaseListFrame &list() const { return *frame->DataFrame; }
    // Makes record `recNo` current and returns its key as the list frame reads it.
    Variant nodeOf(int recNo) const {
        // Moves the current record as a side effect; a test that needs another one current has to
        // set it again afterwards.
        frame->dsProcessException.setRecNo(recNo);
        return list().GetNodeID();
    }

    std::unique_ptr<LiquidateConfirm> confirm;
};

}  // namespace

TEST_F(ExceptionList, ShowsTheExceptionsWithTheirColumnsAndSourceCaptions) {
    EXPECT_EQ(list().dsData()->DataSet(), &frame->dsProcessException);
    EXPECT_EQ(list().LookField(), "l_ztbh;l_errCode;vc_error");
    // The entries for adding, deleting, finding and editing are hidden in this list.
    for (TMenuItem *hidden : {list().NacAdd(), list().NacDel(), list().NacFind(), list().NacEdit()})
        EXPECT_FALSE(hidden->Visible()) << hidden->objectName().toStdString();

    struct Expected {
        const char *field;
        QString title;
        int width;
        TAlignment alignment;
    };
    for (const Expected &e : {Expected{"vc_name", "账套", 200, taLeftJustify},
                              Expected{"vc_source", "报错来源", 80, taCenter},
                              Expected{"vc_exception", "异常信息", 200, taLeftJustify}}) {
        TColumnEh *column = list().FindColumn(e.field, false);
        ASSERT_NE(column, nullptr) << e.field;
        EXPECT_EQ(column->Title().Caption(), e.title);
        EXPECT_EQ(column->Width(), e.width);
        EXPECT_EQ(column->Alignment(), e.alignment);
    }

    // The column shows a caption for the code in the current record, so the record is moved before
    // each check: RZQS and DZDZ appear as words.
    TColumnEh *source = list().FindColumn("vc_source", false);
    frame->dsProcessException.setRecNo(1);
    EXPECT_EQ(source->DisplayText(), "日终清算");
    frame->dsProcessException.setRecNo(2);
    EXPECT_EQ(source->DisplayText(), "电子对账");

    const Variant node = nodeOf(1);
    ASSERT_TRUE(node.isArray());
    // The key has its parts in the order of LookField: account set, code, error text.
    EXPECT_EQ(node, Variant::array({Variant(1), Variant(-90001), Variant("估值表未生成")}));
}

// A reload that brings no records closes the dataset, and the list then has no key to return. The
// first background load differs: it binds an empty reply.
TEST_F(ExceptionList, AnEmptyReplyLeavesTheListEmpty) {
    service.reply("ProcessException", exceptionsXml({}));
    frame->LoadProgress();
    EXPECT_FALSE(frame->dsProcessException.Active());
    EXPECT_TRUE(list().GetNodeID().isNull());
}

// Only codes inside -90020..-90001 reach the clearing library; a cleared exception reloads the
// list for the same view date, a refused one shows the library's message.
TEST_F(ExceptionList, OpeningHandsReservedCodesToTheClearingLibrary) {
    struct Case {
        int recNo;
        bool reachesLibrary;
    };
    const double viewDate = progressUnit().ViewDate;
    // The database has moved on a day: a reload that took a fresh business date would show it.
    service.reply("Get_Database_Date", DatabaseDateXml(databaseNow + 1));
    for (const Case &c : {Case{1, true}, Case{2, true}, Case{3, false}, Case{4, false}}) {
        SCOPED_TRACE(c.recNo);
        service.reply("Liquidate_Exception", clearedXml(1));
        service.calls.clear();
        // The service answers a reload with the same four rows, so record numbers stay valid from
        // case to case even after a clearing.
        const Variant node = nodeOf(c.recNo);
        // The result is false whether the exception was cleared or not, so the requests sent have
        // to tell the cases apart.
        EXPECT_FALSE(frame->OpenException(node));
        EXPECT_EQ(service.callsOf("Liquidate_Exception").size(), c.reachesLibrary ? 1u : 0u);
        const auto reloads = service.callsOf("ProcessException");
        EXPECT_EQ(reloads.size(), c.reachesLibrary ? 1u : 0u) << "reloaded only after clearing";
        // The others say why beside the list, without a message box.
        EXPECT_EQ(QToolTip::text() == "此类异常不能在这里处理", !c.reachesLibrary);
        for (const auto &reload : reloads)
            EXPECT_EQ(reload.request.text, "<Param Ywrq=\"45352\" />");
    }
    EXPECT_EQ(progressUnit().ViewDate, viewDate) << "no new business date";
    EXPECT_TRUE(messages.empty());

    // A count of 0 means that nothing was cleared: the list is not reloaded and one message box
    // appears.
    service.reply("Liquidate_Exception", clearedXml(0));
    service.calls.clear();
    frame->OpenException(nodeOf(1));
    EXPECT_TRUE(service.callsOf("ProcessException").empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "处理出错");
    EXPECT_FALSE(messages[0].text.empty());
}

// "刷新" reloads the list for the same date and keeps the current exception; the title bar
// counts the exceptions and the account sets they belong to.
TEST_F(ExceptionList, TheRefreshCommandReloadsTheListAndTheTitleCountsIt) {
    const QString loaded = frame->loadStatus()->text();
    EXPECT_TRUE(loaded.endsWith(" · 未处理异常 4 条（4 个账套）")) << loaded.toStdString();
    // Account set 3 with code -90000. It is the third record now and the second in the next reply,
    // so keeping it current takes a search by key and not by position.
    const Variant current = nodeOf(3);
    service.reply("Get_Database_Date", DatabaseDateXml(databaseNow + 1));
    // Not in account-set order this time: the count does not rely on it.
    service.reply("ProcessException", exceptionsXml({{1, -90001, "RZQS"},
                                                     {3, -90000, "GZ"},
                                                     {2, -90020, "DZDZ"},
                                                     {1, -90002, "GZ"},
                                                     {3, -10001, "GGSJ"}}));
    service.calls.clear();
    ASSERT_TRUE(list().acRefresh()->Visible());
    list().acRefresh()->Execute();
    const auto reloads = service.callsOf("ProcessException");
    ASSERT_EQ(reloads.size(), 1u);
    EXPECT_EQ(reloads[0].request.text, "<Param Ywrq=\"45352\" />") << "the same date";
    EXPECT_EQ(frame->dsProcessException.RecordCount(), 5);
    EXPECT_EQ(list().GetNodeID(), current);
    // Five records but three different account sets, 1, 3 and 2. The part before the count stays
    // the same, because the chart was not loaded again.
    EXPECT_EQ(frame->loadStatus()->text(),
              loaded.left(loaded.indexOf(" · 未处理")) + " · 未处理异常 5 条（3 个账套）");
    EXPECT_TRUE(messages.empty());
}

// The list is bound directly, not through the frame's refresh: a timed reload and the refresh
// command both keep the current exception and the top row while they are still there.
TEST_F(ExceptionList, AReloadKeepsTheCurrentExceptionAndTheTopRow) {
    // One row for each account set from `first` to 200. With first = 1, record number and account
    // set are equal; after that a set is at record ztbh - first + 1.
    auto rowsFrom = [](int first) {
        std::vector<ExceptionRow> rows;
        for (int ztbh = first; ztbh <= 200; ++ztbh)
            rows.push_back({ztbh, -90001, "GZ"});
        return exceptionsXml(rows);
    };
    service.reply("ProcessException", rowsFrom(1));
    frame->show();
    frame->LoadProgress();
    TDBGridEh *grid = list().DBGridEh1();
    ASSERT_GT(grid->VisibleRowCount(), 3);
    const Variant current = nodeOf(125);
    grid->setTopRecNo(120);
    const Variant top = nodeOf(120);
    // Reading the top row's key made record 120 current, so 125 is set again. The next line makes
    // sure that these moves did not scroll the grid.
    frame->dsProcessException.setRecNo(125);
    ASSERT_EQ(grid->TopRecNo(), 120);
    int first = 1;
    for (const auto &[what, reload] : std::vector<std::pair<const char *, std::function<void()>>>{
             {"timed", [&] { frame->LoadProgress(); }},
             {"refresh command", [&] { list().acRefresh()->Execute(); }}}) {
        SCOPED_TRACE(what);
        first += 10;  // ten more rows above are gone each time
        service.reply("ProcessException", rowsFrom(first));
        reload();
        EXPECT_EQ(list().GetNodeID(), current);
        // The top row is found again by its key: with first = 11, account set 120 is record 110,
        // and with first = 21 it is record 100.
        EXPECT_EQ(grid->TopRecNo(), 120 - first + 1);
        EXPECT_EQ(nodeOf(grid->TopRecNo()), top);
        // The check before this moved to the top row, so account set 125 is made current again
        // under its new number, 115 and then 105, for the next round.
        frame->dsProcessException.setRecNo(125 - first + 1);
    }
    frame->hide();
}

// The dialog gets account set, code and text of the entry and comes before any request, so
// declining leaves the service without a call to clear or to reload.
TEST_F(ExceptionList, DecliningTheClearingDialogWritesNothing) {
    confirm->setAnswer(false);
    service.calls.clear();
    EXPECT_FALSE(frame->OpenException(nodeOf(2)));
    ASSERT_EQ(confirm->asked().size(), 1u);
    EXPECT_EQ(confirm->asked()[0].accountSet, 2);
    EXPECT_EQ(confirm->asked()[0].errCode, -90020);
    EXPECT_EQ(confirm->asked()[0].errText, QStringLiteral("估值表未生成"));
    EXPECT_TRUE(service.callsOf("Liquidate_Exception").empty());
    EXPECT_TRUE(service.callsOf("ProcessException").empty());
    EXPECT_TRUE(messages.empty()) << "declining is no error";
}

// The list's own ways to view a record: double click, Enter and the menu's "查看".
TEST_F(ExceptionList, DoubleClickEnterAndTheMenuOpenTheException) {
    QWidget window;
    // The frame is tested as a child of another window. That window is a local object which would
    // delete its children, while the fixture owns the frame; the last line of the test therefore
    // takes the frame out again.
    frame->setParent(&window);
    window.resize(817, 600);
    frame->resize(817, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    TDBGridEh *grid = list().DBGridEh1();
    const int nameCol = grid->DataColToGridCol(list().FindColumn("vc_name", false)->Index());
    // Takes a grid row, where 0 is the title, and gives the middle of its name cell in viewport
    // coordinates.
    auto pointOf = [&](int gridRow) {
        return grid->viewport()->mapFrom(grid, grid->CellRect(nameCol, gridRow).center());
    };

    // Each opening clears and reloads, but the reload brings the same four rows, so the row
    // positions hold for all three ways.
    service.reply("Liquidate_Exception", clearedXml(1));
    // Double click on the second row (account set 2, code -90020).
    QCursor::setPos(grid->viewport()->mapToGlobal(pointOf(2)));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, pointOf(2));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, pointOf(2));
    ASSERT_EQ(confirm->asked().size(), 1u);
    EXPECT_EQ(confirm->asked()[0].accountSet, 2);

    // Enter on the first row.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, pointOf(1));
    // Enter opens the current record, which the click before it has chosen.
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(confirm->asked().size(), 2u);
    EXPECT_EQ(confirm->asked()[1].accountSet, 1);

    // The menu's default entry.
    frame->dsProcessException.setRecNo(2);
    EXPECT_TRUE(list().NacOpen()->Click());
    ASSERT_EQ(confirm->asked().size(), 3u);
    EXPECT_EQ(confirm->asked()[2].errCode, -90020);
    // Each of the three ways sent exactly one clearing request, so the first click of a double
    // click does not open the entry by itself.
    EXPECT_EQ(service.callsOf("Liquidate_Exception").size(), 3u);
    frame->setParent(nullptr);
}
