// The first load in the background, the timer it starts, timed and clicked reloads, and what
// the title bar says about them, driven by a service whose replies are held and failed on
// purpose.

#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <cmath>
#include <mutex>
#include <tuple>

#include "listframe/BaseListFrame.h"
#include "platform/data/DataSet.h"
#include "platform/widgets/EventGuard.h"
#include "progress/FrameLoadStatus.h"
#include "progress/ProgressUnitState.h"
#include "progress/qvProgressFrame.h"
#include "progress/qvZZJDZLFrame.h"
#include "tests/progress/FrameFixture.h"

namespace {

// Turns each (name, done, open) tuple into one row of the persons reply. The name fills both
// vc_name and fzr, so a person's label and key are the same text in these tests; a test that has
// to tell them apart needs its own rowset.
std::string personsXml(const std::vector<std::tuple<const char *, int, int>> &people) {
    std::vector<std::vector<Variant>> rows;
    for (const auto &[name, done, open] : people)
        rows.push_back({Variant(name), Variant(done), Variant(open), Variant(name)});
    return RowsetXml({{"vc_name", RsType::Text},
                      {"ywc", RsType::Integer},
                      {"wwc", RsType::Integer},
                      {"fzr", RsType::Text}},
                     rows);
}

// Copies the bar heights in point order, so that a whole chart can be compared with one vector and
// a failure prints every height.
std::vector<double> values(const TBarSeries *series) {
    std::vector<double> result;
    for (const TChartPoint &point : series->Points())
        result.push_back(point.value);
    return result;
}

// The seven sample heights a progress chart has before its first successful load. A loaded chart
// has eight bars, stages 0 to 7, so a comparison with this vector cannot succeed by accident on
// loaded data.
const std::vector<double> kPlaceholderBars{18, 20, 36, 12, 60, 15, 16};

// Owns every frame a test creates, so that a test can hold several at once and TearDown can
// destroy them at a fixed point, before the state they share.
class BackgroundLoad : public FrameFixture {
protected:
    // The order matters: the frames go first, then the base fixture, and the unit state that the
    // frames share is released last, when no frame is left to use it.
    void TearDown() override {
        frames.clear();
        FrameFixture::TearDown();
        releaseFrameUnits();
    }

    // Builds a frame of the given class and starts its background load through InitFrame(true), so
    // replies and gates must be set on the service before this is called. The frame belongs to the
    // vector; growing the vector moves just the owning pointers, so a frame returned earlier stays
    // valid until TearDown.
    template <typename Frame>
    Frame *newFrame() {
        auto frame = std::make_unique<Frame>();
        frame->resize(817, 600);
        frame->InitFrame(true);
        frames.push_back(std::move(frame));
        return static_cast<Frame *>(frames.back().get());
    }

    TFrameLoadStatus &status(TProgressFrameBase *frame) const { return *frame->loadStatus(); }

    std::vector<std::unique_ptr<TProgressFrameBase>> frames;
};

}  // namespace

// Runs the same sequence with a working and a failing service: while the overview request is held,
// the frame is busy, the timer is off and the sample bars show; once the reply is handed over, the
// timer runs in both cases. The gate makes the state in between observable without depending on
// timing.
TEST_F(BackgroundLoad, TheTimerStartsWithTheHandOverAlsoWhenTheServiceIsDown) {
    struct Case {
        const char *what;
        bool serviceUp;
    } cases[] = {{"service up", true}, {"service down", false}};
    for (const Case &c : cases) {
        ReplyGate gate;
        if (c.serviceUp) {
            service.on("ProcessOverview", gate.hold(Replying(StagesOverviewXml({1, 2, 2}))));
            service.reply("ProcessException", NumberedExceptionsXml(1));
        } else {
            // The failure is written out as a handler so that it too can be held at the gate: an
            // error text and a return value of -1, delivered once the gate opens.
            service.on("ProcessOverview",
                       gate.hold([](const BusinessRequest &, std::string &, std::string &error) {
                           error = "无法连接数据库";
                           return -1;
                       }));
            service.fail("ProcessException", "无法连接数据库");
        }
        auto *frame = newFrame<TFrameProgress>();
        // From here the overview request is known to be waiting in the service. The events
        // processed next therefore cannot include the hand-over, and what is checked after them is
        // really the state during the load.
        ASSERT_TRUE(gate.awaitWaiting(1)) << c.what;
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame->tmr1->isActive()) << c.what;
        EXPECT_TRUE(status(frame).busy()) << c.what;
        EXPECT_EQ(values(frame->Chart1->Series(0)), kPlaceholderBars) << c.what;
        EXPECT_EQ(frame->Chart1->OverlayText(), "示例高度，尚未加载") << c.what;

        gate.open();
        ASSERT_TRUE(waitForHandOver(frame)) << c.what;
        EXPECT_TRUE(frame->tmr1->isActive()) << c.what;
        // The period is in milliseconds: 300000 is five minutes.
        EXPECT_EQ(frame->tmr1->interval(), 300000) << c.what;
        EXPECT_FALSE(status(frame).busy()) << c.what;
        EXPECT_EQ(status(frame).failed(), !c.serviceUp) << c.what;
        // Sample heights are marked as such; loaded bars are not, and the legend counts them.
        EXPECT_EQ(frame->Chart1->OverlayText(), c.serviceUp ? "" : "加载失败，以下为示例高度")
            << c.what;
        // Stages {1, 2, 2} have one account set at stage 1, so legend entry 1 reads "1". After a
        // failed load the entry has no number at all, which keeps sample heights from being read
        // as counts.
        EXPECT_EQ(frame->Chart1->Legend()->Entry(1).value, c.serviceUp ? "1" : "") << c.what;
        if (!c.serviceUp) {
            EXPECT_EQ(values(frame->Chart1->Series(0)), kPlaceholderBars) << c.what;
            // No load has succeeded yet, so there is no business date or time to put before the
            // failure text. Compare the failed reload in the title bar test, where both stay.
            EXPECT_EQ(status(frame).text(), "加载失败");
            // Both requests failed, and the tool tip has one line for each, even though the two
            // messages are equal.
            EXPECT_EQ(status(frame).toolTip(), "无法连接数据库\n无法连接数据库");
        }
    }
    EXPECT_TRUE(messages.empty()) << "the worker shows no messages";
}

// Rendered: the placeholder's words stand across the middle of the plot, over the bars, and
// leave the bars clickable.
TEST_F(BackgroundLoad, ThePlaceholderChartSaysSoAcrossItsPlot) {
    service.fail("ProcessOverview", "无法连接数据库");
    service.fail("ProcessException", "无法连接数据库");
    auto *frame = newFrame<TFrameProgress>();
    frame->resize(817, 600);
    frame->show();
    ASSERT_TRUE(waitForHandOver(frame));
    QCoreApplication::processEvents();
    auto *overlay = frame->Chart1->findChild<QLabel *>(QStringLiteral("Overlay"));
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(overlay->isVisible());
    // The label lies over the bars, so without this attribute it would take the clicks meant for
    // them.
    EXPECT_TRUE(overlay->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto *plot = frame->Chart1->findChild<QWidget *>(QStringLiteral("Plot"));
    // Overlay and plot may have different parents, so both rectangles are mapped to the frame
    // before they are compared. The same coordinates then serve to find the words in the grabbed
    // picture.
    const QRect at(overlay->mapTo(frame, QPoint(0, 0)), overlay->size());
    const QRect plotAt(plot->mapTo(frame, QPoint(0, 0)), plot->size());
    EXPECT_TRUE(plotAt.contains(at)) << "inside the plot";
    EXPECT_LT(std::abs(at.center().x() - plotAt.center().x()), plotAt.width() / 4);
    const QImage image = frame->grab().toImage();
    // Counts dark pixels inside the overlay's rectangle. The picture can have more pixels than the
    // frame has units, so each position is scaled: on a screen with ratio 2 the 817 wide frame
    // gives 1634 columns, and x = 100 is read at column 200.
    int ink = 0;
    for (int y = at.top(); y <= at.bottom(); ++y) {
        for (int x = at.left(); x <= at.right(); ++x)
            ink += qGray(image.pixel(x * image.width() / frame->width(),
                                     y * image.height() / frame->height())) < 100;
    }
    EXPECT_GT(ink, 20) << "the words are drawn";
    messages.clear();
}

// The overview requests have two blanks after Param, the exceptions one; the business date is
// computed for each request, so a clock that moves between them gives two dates.
TEST_F(BackgroundLoad, EachRequestHasItsOwnTextAndBusinessDate) {
    // The two times are two seconds apart on either side of midnight. Day 1 is 45352.99999 as a
    // date number, and the request must say 45352: the time of day is cut off, since rounding
    // would already give 45353.
    const double day1 = *encodeOleDate({2024, 3, 1, 23, 59, 59, 0});
    const double day2 = *encodeOleDate({2024, 3, 2, 0, 0, 1, 0});
    // The first frame's InitFrame makes call 1 and its overview request call 2, both on day 1; the
    // exceptions request is call 3 and gets day 2, as do the calls of the second frame. The count
    // depends on this order, so one more clock read in the frame would shift the dates.
    int clockCalls = 0;
    std::mutex clockMutex;
    service.on("Get_Database_Date",
               [&](const BusinessRequest &, std::string &reply, std::string &) {
                   // The clock is asked from the test's thread by InitFrame and from the worker by
                   // the requests, so the counter needs the lock.
                   std::lock_guard lock(clockMutex);
                   reply = DatabaseDateXml(++clockCalls <= 2 ? day1 : day2);
                   return 0;
               });
    service.reply("ProcessOverview", StagesOverviewXml({1}));
    service.reply("ProcessException", NumberedExceptionsXml(0));
    service.reply("ZZJDZL_Chart_List", personsXml({{"张伟", 1, 2}}));
    auto *progress = newFrame<TFrameProgress>();  // its InitFrame reads the clock first
    ASSERT_TRUE(waitForHandOver(progress));
    auto *overview = newFrame<TFrameZZJDZL>();
    ASSERT_TRUE(waitForHandOver(overview));

    const auto overviews = service.callsOf("ProcessOverview");
    const auto exceptions = service.callsOf("ProcessException");
    const auto persons = service.callsOf("ZZJDZL_Chart_List");
    ASSERT_EQ(overviews.size(), 1u);
    ASSERT_EQ(exceptions.size(), 1u);
    ASSERT_EQ(persons.size(), 1u);
    EXPECT_EQ(overviews[0].request.text, "<Param  Ywrq=\"45352\" />");
    EXPECT_EQ(exceptions[0].request.text, "<Param Ywrq=\"45353\" />");
    EXPECT_EQ(persons[0].request.text, "<Param  Ywrq=\"45353\" />");
    // The worker does not change the view date; the title bar gives the chart's date.
    EXPECT_EQ(progressUnit().ViewDate, businessDate());
    // The chart was requested for day 1 and the exceptions for day 2; the title bar goes by the
    // chart.
    EXPECT_TRUE(status(progress).text().startsWith("业务日期 2024-03-01 · 更新于 "))
        << status(progress).text().toStdString();
    EXPECT_TRUE(messages.empty());
}

// The two requests of the first load are independent: a failed overview leaves its dataset closed
// and the unit's recordset null, while the exceptions are bound to the list as usual. One failure
// is enough to mark the whole load as failed, and the tool tip then has just that message.
TEST_F(BackgroundLoad, AFailedOverviewKeepsThePlaceholdersAndTheExceptionsAreListed) {
    service.fail("ProcessOverview", "概览表不存在");
    service.reply("ProcessException", NumberedExceptionsXml(3));
    auto *frame = newFrame<TFrameProgress>();
    ASSERT_TRUE(waitForHandOver(frame));
    EXPECT_EQ(values(frame->Chart1->Series(0)), kPlaceholderBars);
    EXPECT_FALSE(frame->DataZt.Active());
    EXPECT_EQ(progressUnit().OverviewRecordset, nullptr);
    EXPECT_TRUE(frame->dsProcessException.Active());
    EXPECT_EQ(frame->dsProcessException.RecordCount(), 3);
    EXPECT_EQ(frame->DataFrame->dsData()->DataSet(), &frame->dsProcessException);
    EXPECT_TRUE(status(frame).failed());
    EXPECT_EQ(status(frame).toolTip(), "概览表不存在");
    EXPECT_TRUE(messages.empty());
}

// Unlike a reload, the hand-over binds an exception reply without records; an absent one
// leaves the dataset closed.
TEST_F(BackgroundLoad, TheExceptionReplyIsBoundAlsoWithoutRecords) {
    service.reply("ProcessOverview", StagesOverviewXml({1, -1}));
    service.reply("ProcessException", NumberedExceptionsXml(0));
    auto *frame = newFrame<TFrameProgress>();
    ASSERT_TRUE(waitForHandOver(frame));
    EXPECT_TRUE(frame->dsProcessException.Active());
    EXPECT_EQ(frame->dsProcessException.RecordCount(), 0);
    EXPECT_EQ(frame->DataFrame->dsData()->DataSet(), &frame->dsProcessException);
    // Stage -1 is counted in bar 0, the exception bar, and stage 1 in bar 1, which gives {1, 1, 0,
    // ...}.
    EXPECT_EQ(values(frame->Chart1->Series(0)), (std::vector<double>{1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(status(frame).failed());

    // Well-formed XML that is no rowset: the service reports success, yet no recordset comes of
    // it, and the frame treats that as a failed load.
    service.reply("ProcessException", "<kein/>");
    auto *other = newFrame<TFrameProgress>();
    ASSERT_TRUE(waitForHandOver(other));
    EXPECT_FALSE(other->dsProcessException.Active());
    EXPECT_EQ(progressUnit().ExceptionRecordset, nullptr) << "replaced also by an absent one";
    EXPECT_TRUE(status(other).failed());
}

// The unit keeps the recordset of the latest load, whichever frame made it, while each frame has
// its own datasets and chart series. A second frame must therefore replace the shared recordset
// without changing what the first one shows.
TEST_F(BackgroundLoad, TwoProgressFramesShareTheUnitAndBindTheirOwnDatasets) {
    service.reply("ProcessOverview", StagesOverviewXml({1, 1, 3}));
    service.reply("ProcessException", NumberedExceptionsXml(2));
    auto *first = newFrame<TFrameProgress>();
    ASSERT_TRUE(waitForHandOver(first));
    const RecordsetPtr firstOverview = progressUnit().OverviewRecordset;
    service.reply("ProcessOverview", StagesOverviewXml({7}));
    auto *second = newFrame<TFrameProgress>();
    ASSERT_TRUE(waitForHandOver(second));

    EXPECT_NE(progressUnit().OverviewRecordset, firstOverview);
    EXPECT_EQ(second->DataZt.RecordCount(), 1);
    EXPECT_EQ(first->DataZt.RecordCount(), 3) << "the first frame keeps its own binding";
    // Stages {1, 1, 3} give two sets in bar 1 and one in bar 3; the second frame's single set at
    // stage 7 fills its last bar.
    EXPECT_EQ(values(first->Chart1->Series(0)), (std::vector<double>{0, 2, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(values(second->Chart1->Series(0)), (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_NE(first->Chart1->Series(0), second->Chart1->Series(0));
    EXPECT_EQ(first->DataFrame->dsData()->DataSet(), &first->dsProcessException);
    EXPECT_EQ(second->DataFrame->dsData()->DataSet(), &second->dsProcessException);
    EXPECT_EQ(progressUnit().ViewDate, businessDate());
}

TEST_F(BackgroundLoad, TheOverviewFrameBuildsItsChartAndStartsItsTimer) {
    ReplyGate gate;
    service.on("ZZJDZL_Chart_List",
               gate.hold(Replying(personsXml({{"张伟", 3, 1}, {"王敏", 0, 4}}))));
    auto *frame = newFrame<TFrameZZJDZL>();
    ASSERT_TRUE(gate.awaitWaiting(1));
    // The placeholder has a single point with this label in place of persons.
    EXPECT_EQ(frame->Chart1->Series(0)->Point(0).label, "无");
    EXPECT_TRUE(status(frame).busy());
    gate.open();
    ASSERT_TRUE(waitForHandOver(frame));
    EXPECT_TRUE(frame->tmr1->isActive());
    ASSERT_EQ(frame->Chart1->SeriesCount(), 2);
    EXPECT_EQ(values(frame->Chart1->Series(1)), (std::vector<double>{1, 4}));
    EXPECT_EQ(*frame->personKeys(), (QStringList{"张伟", "王敏"}));
    EXPECT_NE(zzjdzlUnit().ChartRecordset, nullptr);
    // Shares are taken from all account sets of both series: 3 + 1 + 0 + 4 = 8, so 3 finished ones
    // are 37.5% and the 1 + 4 = 5 unfinished ones 62.5%.
    EXPECT_EQ(frame->barToolTip(0, 0), "张伟 · 已完成数：3 个账套，占全部账套 37.5%");
    EXPECT_EQ(frame->legendToolTip(1), "未完成数：共 5 个账套，占全部账套 62.5%");

    // A second frame whose load fails keeps its own placeholder and still starts its timer. The
    // recordset in the unit becomes null, although the first frame's load had filled it.
    service.fail("ZZJDZL_Chart_List", "负责人表不存在");
    auto *failed = newFrame<TFrameZZJDZL>();
    ASSERT_TRUE(waitForHandOver(failed));
    EXPECT_TRUE(failed->tmr1->isActive());
    EXPECT_EQ(failed->Chart1->Series(0)->Point(0).label, "无");
    EXPECT_EQ(failed->barToolTip(1, 0), "未完成数：示例高度，尚未加载");
    EXPECT_EQ(zzjdzlUnit().ChartRecordset, nullptr);
    EXPECT_TRUE(messages.empty());
}

// An error reported by the service differs from the first load's in that it shows a message box,
// and from an exception in that the timer resumes. The previous bars stay and their tool tips say
// that they are old.
TEST_F(BackgroundLoad, ATimedGatewayErrorShowsItsMessageAndTheTimerGoesOn) {
    service.reply("ProcessOverview", StagesOverviewXml({1, 2}));
    service.reply("ProcessException", NumberedExceptionsXml(0));
    auto *frame = newFrame<TFrameProgress>();
    ASSERT_TRUE(waitForHandOver(frame));

    service.fail("ProcessOverview", "数据库正忙");
    // Called directly, since the real timer would fire after five minutes.
    frame->tmr1Timer();
    EXPECT_FALSE(frame->tmr1->isActive()) << "no timed load while one runs";
    ASSERT_TRUE(waitForReload(frame));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "查询做账进度");
    EXPECT_TRUE(frame->tmr1->isActive()) << "the next period still loads";
    EXPECT_TRUE(status(frame).failed());
    EXPECT_EQ(status(frame).toolTip(), "数据库正忙");
    EXPECT_EQ(values(frame->Chart1->Series(0)), (std::vector<double>{0, 1, 1, 0, 0, 0, 0, 0}))
        << "the previous bars stay, marked as not fresh";
    // Stages {1, 2} put one of two sets in bar 1, hence 50.0%. The plain tool tip is unchanged by
    // the failure; shownToolTip adds the second line as long as the last load has failed.
    EXPECT_EQ(frame->shownToolTip(frame->barToolTip(0, 1)),
              "未开始：1 个账套，占全部账套 50.0%\n（上次成功加载的数据，最近一次加载失败）");

    service.reply("ProcessOverview", StagesOverviewXml({3}));
    frame->tmr1Timer();
    ASSERT_TRUE(waitForReload(frame));
    EXPECT_EQ(values(frame->Chart1->Series(0)), (std::vector<double>{0, 0, 0, 1, 0, 0, 0, 0}));
    EXPECT_FALSE(status(frame).failed()) << "until the next success";
    EXPECT_EQ(frame->shownToolTip(frame->barToolTip(0, 3)), "清算：1 个账套，占全部账套 100.0%");
    EXPECT_TRUE(frame->tmr1->isActive());
}

// A reply the stage filter cannot read raises during the timed load: the timer stops without a
// message until the refresh image is clicked.
TEST_F(BackgroundLoad, AnExceptionStopsTimedLoadsUntilTheRefreshClick) {
    service.reply("ProcessOverview", StagesOverviewXml({1}));
    service.reply("ProcessException", NumberedExceptionsXml(0));
    auto *frame = newFrame<TFrameProgress>();
    ASSERT_TRUE(waitForHandOver(frame));

    // The service succeeds here, but the rowset has no l_type column, so the error arises when the
    // frame evaluates the reply and not as an error of the service.
    service.reply("ProcessOverview", RowsetXml({{"l_ztbh", RsType::Integer}}, {{Variant(1)}}));
    frame->tmr1Timer();
    ASSERT_TRUE(waitForReload(frame));
    EXPECT_FALSE(frame->tmr1->isActive());
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(status(frame).failed());
    EXPECT_FALSE(status(frame).toolTip().isEmpty());

    service.reply("ProcessOverview", StagesOverviewXml({2}));
    // Shown so that the refresh image is clicked with a real mouse event; this also covers the
    // path from the image to the reload.
    frame->show();
    QTest::mouseClick(frame->Image1, Qt::LeftButton);
    ASSERT_TRUE(waitForReload(frame));
    EXPECT_TRUE(frame->tmr1->isActive());
    EXPECT_FALSE(status(frame).failed());
}

// A successful click restarts the timer with its full period, so a timed load does not follow
// right after it. A click whose load raises must leave the running timer and its interval alone,
// unlike a timed load that raises, which stops the timer.
TEST_F(BackgroundLoad, TheRefreshClickPostponesTheNextTimedLoadByAFullPeriod) {
    service.reply("ProcessOverview", StagesOverviewXml({1}));
    service.reply("ProcessException", NumberedExceptionsXml(0));
    auto *frame = newFrame<TFrameProgress>();
    ASSERT_TRUE(waitForHandOver(frame));
    frame->tmr1->start(10000);  // the next timed load due in 10 seconds
    frame->BitBtn1Click();
    ASSERT_TRUE(waitForReload(frame));
    EXPECT_TRUE(frame->tmr1->isActive());
    EXPECT_EQ(frame->tmr1->interval(), 300000);
    // Leaves ten seconds of the five minutes for a slow test run; without a restart at most 10000
    // would remain.
    EXPECT_GT(frame->tmr1->remainingTime(), 290000);

    // A click whose load raises leaves the timer as it was.
    frame->tmr1->start(10000);
    service.reply("ProcessOverview", RowsetXml({{"l_ztbh", RsType::Integer}}, {{Variant(1)}}));
    std::vector<std::string> errors;
    // The handler refers to the local vector, so it has to be removed before the test can return.
    // That is why the result of the wait is stored first and asserted after the handler has been
    // cleared.
    SetApplicationErrorHandler([&errors](const std::string &error) { errors.push_back(error); });
    frame->BitBtn1Click();
    const bool finished = waitForReload(frame);
    SetApplicationErrorHandler({});
    ASSERT_TRUE(finished);
    EXPECT_TRUE(frame->tmr1->isActive());
    EXPECT_EQ(frame->tmr1->interval(), 10000) << "not restarted for a full period";
    // The error went to the application's error handling.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors[0].empty());
}

TEST_F(BackgroundLoad, TheTitleBarSaysWhatIsShownBesideTheTitle) {
    ReplyGate gate;
    service.on("ProcessOverview", gate.hold(Replying(StagesOverviewXml({1, 2, 2, 3}))));
    service.reply("ProcessException", NumberedExceptionsXml(0));
    auto *frame = newFrame<TFrameProgress>();
    frame->show();
    ASSERT_TRUE(gate.awaitWaiting(1));
    EXPECT_TRUE(status(frame).busy());
    EXPECT_EQ(status(frame).text(), "正在加载…");
    EXPECT_EQ(frame->barToolTip(0, 2), "清算：示例高度，尚未加载");
    gate.open();
    ASSERT_TRUE(waitForHandOver(frame));

    // The time of day differs from run to run, so it is matched by its form; the rest of the text
    // is exact.
    const QRegularExpression stamp(
        "^业务日期 2024-03-01 · 更新于 \\d\\d:\\d\\d:\\d\\d · 未处理异常 0 条（0 个账套）$");
    EXPECT_TRUE(stamp.match(status(frame).text()).hasMatch()) << status(frame).text().toStdString();
    for (int width : {500, 817, 1200}) {
        frame->resize(width, 600);
        QCoreApplication::processEvents();
        const QRect at = status(frame).geometry();
        // Measured from the text itself, because the label may be wider than the words in it.
        const int titleEnd = frame->Label1->x() +
                             frame->Label1->fontMetrics().horizontalAdvance(frame->Label1->text());
        EXPECT_GT(at.left(), titleEnd) << width;
        EXPECT_LT(at.right(), frame->Image1->x()) << width;
        // The image keeps its distance from the right edge: at width 500 it is at 407, at 1200 at
        // 1107.
        EXPECT_EQ(frame->Image1->x(), width - 93) << "the refresh image keeps its place";
    }
    // Shares are of all account sets, the ones at no stage included.
    EXPECT_EQ(frame->barToolTip(0, 3), "清算：1 个账套，占全部账套 25.0%");
    // Stages {1, 2, 2, 3} are four account sets: two of them at stage 2 are 50.0%, one at stage 3
    // is 25.0%.
    EXPECT_EQ(frame->legendToolTip(2), "读文件：2 个账套，占全部账套 50.0%");
    EXPECT_EQ(frame->legendToolTip(0), "异常：0 个账套处于异常阶段，占全部账套 0.0%");
    // The bars end at index 7, so an index past them gives an empty text.
    EXPECT_EQ(frame->barToolTip(0, 8), "");

    // A failed reload keeps the time of what is still shown; the next success replaces it.
    const QString loaded = status(frame).text();
    service.fail("ProcessOverview", "数据库已断开");
    frame->BitBtn1Click();
    ASSERT_TRUE(waitForReload(frame));
    // Cuts off the exception count and keeps business date and load time. After the failure the
    // same stamp must stand before the failure text, which shows that the failed attempt did not
    // renew the time.
    const QString stampOnly = loaded.left(loaded.indexOf(" · 未处理"));
    EXPECT_EQ(status(frame).text(), stampOnly + " · 加载失败");
    EXPECT_EQ(status(frame).toolTip(), "数据库已断开");
    messages.clear();
}
