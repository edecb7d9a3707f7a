/*
 * Drives a progress frame against a canned business service and checks what its chart, legend,
 * datasets and shared unit state hold afterwards. A loading test sets the service's replies first,
 * then loads the frame directly or by a click, and reads the bars back from the chart's current
 * series. A frame starts with seven placeholder bars; a successful load puts eight counted bars in
 * their place, while a failed overview request leaves what was there.
 */
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include "context/HostColor.h"
#include "platform/data/Exceptions.h"
#include "progress/FrameLoadStatus.h"
#include "progress/ProgressUnitState.h"
#include "progress/qvProgressFrame.h"
#include "tests/progress/FrameFixture.h"

namespace {

std::vector<double> values(const TBarSeries *series) {
    std::vector<double> result;
    for (const TChartPoint &point : series->Points())
        result.push_back(point.value);
    return result;
}

QStringList labels(const TBarSeries *series) {
    QStringList result;
    for (const TChartPoint &point : series->Points())
        result.append(point.label);
    return result;
}

// Captions in bar order. Bar 0 stands for stage -1 and bars 1 to 7 for the stages of the same
// number; stage 0 has none. The placeholder chart lacks the first caption, so its bar i carries
// caption i + 1.
const QStringList kStageCaptions{"异常",     "未开始",     "读文件", "清算",
                                 "生成凭证", "生成估值表", "对账",   "估值表确认"};

class ProgressFrame : public LoadedFrameFixture<TFrameProgress> {
protected:
    ProgressFrame() : LoadedFrameFixture({817, 600}) {}
    void prepareLoad() override { service.reply("ProcessException", NumberedExceptionsXml(0)); }

    // Looked up on every call because a load can remove the series from the chart; a pointer kept
    // across LoadProgress might be stale.
    TBarSeries *shown() const { return frame->Chart1->Series(0); }
};

}  // namespace

TEST_F(ProgressFrame, StartsWithSevenPlaceholderBarsInTheHostsPanelColour) {
    ASSERT_EQ(frame->Chart1->SeriesCount(), 1);
    EXPECT_EQ(values(shown()), (std::vector<double>{18, 20, 36, 12, 60, 15, 16}));
    EXPECT_EQ(labels(shown()), kStageCaptions.mid(1));
    EXPECT_EQ(shown()->Point(0).color, HostColorToQColor(0x00D7FFFF));
    EXPECT_EQ(shown()->Point(6).color, HostColorToQColor(0x00008000));
    EXPECT_FALSE(shown()->MarksVisible());
    // The chart owns the shown series through the QObject tree, which the failed-build test relies
    // on when it searches the chart's children.
    EXPECT_EQ(shown()->parent(), frame->Chart1);

    TChartLegend *legend = frame->Chart1->Legend();
    EXPECT_TRUE(legend->Visible());
    EXPECT_EQ(legend->Alignment(), TLegendAlignment::laRight);
    EXPECT_EQ(legend->LegendStyle(), TLegendStyle::lsValues);
    ASSERT_EQ(legend->EntryCount(), 7);
    EXPECT_EQ(legend->Entry(4).text, "生成估值表");
    // Sample heights: said across the plot, and the legend gives no counts.
    EXPECT_EQ(legend->Entry(4).value, "");
    EXPECT_EQ(frame->Chart1->OverlayText(),
              frame->loadStatus()->failed() ? "加载失败，以下为示例高度" : "示例高度，尚未加载");

    // The design-time series is out of the chart but still the frame's.
    ASSERT_NE(frame->Series2, nullptr);
    // Two separate links: ParentChart ties a series to its plot, while parent() decides which
    // object deletes it.
    EXPECT_EQ(frame->Series2->ParentChart(), nullptr);
    EXPECT_EQ(frame->Series2->parent(), frame.get());

    const QColor panel = HostColorToQColor(kHostPanelColor);
    EXPECT_EQ(frame->Panel1->palette().color(QPalette::Window), panel);
    EXPECT_EQ(frame->pnl_left->palette().color(QPalette::Window), panel);
    EXPECT_EQ(frame->Chart1->Color(), panel);
    EXPECT_EQ(frame->Label1->text(), "做账进度");
    EXPECT_EQ(frame->Image1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(frame->Image1->pixmap().isNull());
    EXPECT_EQ(progressUnit().ViewDate, businessDate());
}

TEST_F(ProgressFrame, RefreshPeriodComesFromTheSystemParameterInMinutes) {
    TFrameProgress fresh;
    fresh.InitFrame(true);
    const auto asked = service.callsOf("Get_Account_SysParam");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(*asked[0].request.find("FundID"), "0");
    EXPECT_EQ(*asked[0].request.find("Param"), "XTCS_ZZJDSXSJ");
    EXPECT_EQ(*asked[0].request.find("Default"), "5");

    // Minutes times 60000 give the interval: 10 becomes 600000. Empty or non-numeric text falls
    // back to 5 minutes, 300000, while 0 is kept as 0.
    struct Case {
        const char *minutes;
        int interval;
    } cases[] = {{"10", 600000}, {"", 300000}, {"abc", 300000}, {"0", 0}, {"5", 300000}};
    for (const Case &c : cases) {
        service.reply("Get_Account_SysParam", SysParamXml(c.minutes));
        // InitFrame reads the parameter, so each case sets its reply first and then needs a new
        // frame.
        TFrameProgress other;
        other.InitFrame(true);
        EXPECT_EQ(other.refreshInterval(), c.interval) << c.minutes;
        EXPECT_EQ(other.tmr1->interval(), c.interval) << c.minutes;
        // InitFrame sets the period but does not start the timer.
        EXPECT_FALSE(other.tmr1->isActive()) << c.minutes;
    }
}

TEST_F(ProgressFrame, KeepsTheRefreshImageThreeWidthsFromTheRightEdge) {
    // Shown first because Qt holds back a hidden widget's resize events until it is shown.
    frame->show();
    ASSERT_EQ(frame->Image1->width(), 31);
    for (int width : {500, 817, 1000}) {
        frame->resize(width, 600);
        QCoreApplication::processEvents();
        // Three widths of 31 are 93, so a frame 500 wide puts the image at 407 and one 817 wide at
        // 724.
        EXPECT_EQ(frame->Image1->x(), width - 93) << width;
    }
    EXPECT_EQ(frame->Image1->x(), 907);
    frame->resize(817, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->Image1->x(), 724);
}

TEST_F(ProgressFrame, LoadCountsEachStageAndLeavesTheOverviewUnfiltered) {
    // Ten rows, of which eight are counted: -1 twice, 1 once, 2 three times, 3 once and 7 once.
    // Stages 4 to 6 have no row and still get a bar of zero.
    service.reply("ProcessOverview", StagesOverviewXml({-1, -1, 1, 2, 2, 2, 3, 7, 0, 8}));
    // The spy is read right after LoadProgress without running the event loop, so the signal must
    // come before that call returns.
    QSignalSpy applied(frame.get(), &TProgressFrameBase::loadApplied);
    frame->LoadProgress();

    ASSERT_EQ(frame->Chart1->SeriesCount(), 1);
    EXPECT_EQ(values(shown()), (std::vector<double>{2, 1, 3, 1, 0, 0, 0, 1}))
        << "stages 0 and 8 have no bar";
    EXPECT_EQ(labels(shown()), kStageCaptions);
    EXPECT_EQ(shown()->Point(0).color, QColor(Qt::red));
    EXPECT_FALSE(shown()->MarksVisible());
    ASSERT_EQ(frame->Chart1->Legend()->EntryCount(), 8);
    EXPECT_EQ(frame->Chart1->Legend()->Entry(2).value, "3");

    const RecordsetPtr overview = progressUnit().OverviewRecordset;
    ASSERT_NE(overview, nullptr);
    // The stages are counted by filtering this same recordset; a filter left on it would hide rows
    // from the dataset, which must still report all ten.
    EXPECT_EQ(overview->filter(), "");
    EXPECT_TRUE(frame->DataZt.Active());
    EXPECT_EQ(frame->DataZt.RecordCount(), 10);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_TRUE(applied[0][0].toBool());

    // Both requests for the same business date, the exceptions first.
    ASSERT_GE(service.calls.size(), 2u);
    const auto exceptions = service.callsOf("ProcessException");
    const auto overviews = service.callsOf("ProcessOverview");
    ASSERT_EQ(exceptions.size(), 1u);
    ASSERT_EQ(overviews.size(), 1u);
    EXPECT_EQ(exceptions[0].request.text, "<Param Ywrq=\"45352\" />");
    EXPECT_EQ(overviews[0].request.text, "<Param Ywrq=\"45352\" />");
    EXPECT_EQ(service.calls.back().method, "ProcessOverview");
}

TEST_F(ProgressFrame, AnEmptyOverviewGivesEightBarsOfZero) {
    service.reply("ProcessOverview", StagesOverviewXml({}));
    frame->LoadProgress();
    EXPECT_EQ(values(shown()), std::vector<double>(8, 0.0));
    EXPECT_EQ(labels(shown()), kStageCaptions);
}

TEST_F(ProgressFrame, AFailedOverviewShowsItsTextAndChangesNothing) {
    service.reply("ProcessOverview", StagesOverviewXml({1, 2}));
    frame->LoadProgress();
    const RecordsetPtr before = progressUnit().OverviewRecordset;
    const auto barsBefore = values(shown());

    service.fail("ProcessOverview", "数据库正忙");
    // Attached after the first load, so it counts the failed one alone; loadApplied still comes,
    // carrying false.
    QSignalSpy applied(frame.get(), &TProgressFrameBase::loadApplied);
    frame->LoadProgress();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "数据库正忙");
    EXPECT_EQ(messages[0].caption, "查询做账进度");
    EXPECT_EQ(messages[0].flags, 48);
    EXPECT_EQ(values(shown()), barsBefore);
    EXPECT_EQ(progressUnit().OverviewRecordset, before);
    EXPECT_EQ(frame->DataZt.RecordCount(), 2);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_FALSE(applied[0][0].toBool());

    // On the placeholder chart as well, and an empty error text shows nothing.
    service.fail("ProcessOverview", "");
    TFrameProgress fresh;
    fresh.InitFrame(true);
    fresh.LoadProgress();
    EXPECT_EQ(values(fresh.Chart1->Series(0)).size(), 7u);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(ProgressFrame, AReplyWithoutARecordsetKeepsTheBars) {
    // The call succeeds with result 0, yet the XML holds no rowset; nothing is bound and the unit
    // stays without a recordset.
    service.reply("ProcessOverview", "<kein/>");
    frame->LoadProgress();
    EXPECT_EQ(values(shown()).size(), 7u);
    EXPECT_FALSE(frame->DataZt.Active());
    EXPECT_EQ(progressUnit().OverviewRecordset, nullptr);
}

// The stage filter cannot read a reply without l_type: the error goes to the caller and the
// chart is left empty, without a series that nobody shows.
TEST_F(ProgressFrame, AnOverviewWithoutStagesFailsTheBuildWithAnEmptyChart) {
    service.reply("ProcessOverview", RowsetXml({{"l_ztbh", RsType::Integer}}, {{Variant(1)}}));
    EXPECT_THROW(frame->LoadProgress(), EDatabaseError);
    EXPECT_EQ(frame->Chart1->SeriesCount(), 0);
    // Searches the children as well as the series count: a series taken out of the chart but still
    // parented to it would show up here.
    EXPECT_TRUE(frame->Chart1->findChildren<TBarSeries *>().isEmpty());
    // The recordset was stored before the build failed, and its filter must be cleared on the
    // error path too.
    EXPECT_EQ(progressUnit().OverviewRecordset->filter(), "");
}

TEST_F(ProgressFrame, ExceptionsAreBoundOnlyWhenThereAreSome) {
    service.reply("ProcessOverview", StagesOverviewXml({1}));
    service.reply("ProcessException", NumberedExceptionsXml(2));
    frame->LoadProgress();
    EXPECT_TRUE(frame->dsProcessException.Active());
    EXPECT_EQ(frame->dsProcessException.RecordCount(), 2);

    service.reply("ProcessException", NumberedExceptionsXml(0));
    frame->LoadProgress();
    EXPECT_FALSE(frame->dsProcessException.Active()) << "not the previous entries";

    service.fail("ProcessException", "异常表不存在");
    frame->LoadProgress();
    EXPECT_FALSE(frame->dsProcessException.Active());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "获取异常信息出错");
}

// A click on a bar hands its index and the view date to the host; on the placeholder chart the
// same place is the next stage.
TEST_F(ProgressFrame, BarClicksSendTheStageIndexToTheHost) {
    frame->show();
    QCoreApplication::processEvents();
    clickBar(frame->Chart1, 0, 3);  // placeholder: "生成凭证"
    // At least one row for each stage with a bar, so no bar has zero height to click on.
    service.reply("ProcessOverview", StagesOverviewXml({-1, 1, 2, 3, 3, 4, 5, 6, 7}));
    frame->LoadProgress();
    QCoreApplication::processEvents();
    clickBar(frame->Chart1, 0, 3);  // loaded: "清算"

    const auto &calls = HostActionCalls();
    ASSERT_EQ(calls.size(), 2u);
    for (const HostActionCall &call : calls)
        ExpectBarHandOver(call, "Zzjdjk", 3, progressUnit().ViewDate, "<null>");
}

TEST_F(ProgressFrame, LegendClicksSendTheEntryAndMissesAreIgnored) {
    service.reply("ProcessOverview", StagesOverviewXml({1, 2}));
    frame->LoadProgress();
    frame->show();
    QCoreApplication::processEvents();
    TChartLegend *legend = frame->Chart1->Legend();
    const QPoint entry = legend->EntryRect(2).center();
    QTest::mouseClick(legend, Qt::LeftButton, {}, entry);
    // Lands 30 pixels below the last entry, so it hits none and must not add a host action.
    QTest::mouseClick(legend, Qt::LeftButton, {},
                      legend->EntryRect(7).bottomLeft() + QPoint(5, 30));

    const auto &calls = HostActionCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].action, "Zzjdjk");
    EXPECT_EQ(calls[0].record.IntValue2, 2);
    EXPECT_EQ(calls[0].record.DateValue, progressUnit().ViewDate);
}

TEST_F(ProgressFrame, TheRefreshImageLoadsAndRestartsTheTimer) {
    service.reply("ProcessOverview", StagesOverviewXml({7, 7}));
    frame->show();
    QTest::mouseClick(frame->Image1, Qt::LeftButton);
    ASSERT_TRUE(waitForReload(frame.get()));
    EXPECT_EQ(values(shown()).back(), 2);
    // A new frame's timer is off; this load starts it with the 5-minute period, 5 * 60000
    // milliseconds.
    EXPECT_TRUE(frame->tmr1->isActive());
    EXPECT_EQ(frame->tmr1->interval(), 300000);
}
