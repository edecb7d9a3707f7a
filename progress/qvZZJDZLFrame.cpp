/*
 * Draws two bar series, finished and unfinished account sets, with one point per record of a
 * recordset kept in the shared unit state zzjdzlUnit(). The recordset arrives through a worker
 * thread, which stores it inside Synchronize and calls ApplyBackgroundLoad, or through
 * LoadOverview; both end in BuildOverviewChart. That method fills bars, person keys and series
 * totals in one pass, so a bar's index also finds its key. Tool tips and clicks read those
 * results, while InitFrame supplies placeholder bars for the time before a load succeeds.
 */
#include "progress/qvZZJDZLFrame.h"

#include <QBoxLayout>
#include <QFrame>
#include <memory>

#include "context/HostColor.h"
#include "context/qvPubUtils.h"
#include "platform/chart/Chart.h"
#include "progress/BackgroundWorker.h"
#include "progress/BusinessDateRequest.h"
#include "progress/ChartToolTips.h"
#include "progress/HostAction.h"
#include "progress/ProgressUnitState.h"
#include "ui_FrameZZJDZL.h"

namespace {

// Host colours keep red in the lowest byte: 0x000000FF is red and 0x00008000 is green, so both go
// through HostColorToQColor before Qt sees them.
constexpr std::uint32_t kFinishedColor = 0x00008000;    // green
constexpr std::uint32_t kUnfinishedColor = 0x000000FF;  // red

// Owned by the caller until the chart shows it, so a build that fails leaves no stray series.
std::unique_ptr<TBarSeries> newOverviewSeries(TChart *chart, const char *title,
                                              std::uint32_t color) {
    auto series = std::make_unique<TBarSeries>(chart);
    series->setTitle(QString::fromUtf8(title));
    series->setSeriesColor(HostColorToQColor(color));
    series->setMarksVisible(true);
    return series;
}

// The overview frame's background load: the overview per person for today's business date,
// handed to the unit's chart recordset on the user-interface thread.
class TThreadEx : public TBackgroundWorker {
public:
    using TBackgroundWorker::TBackgroundWorker;

protected:
    // The request runs on the worker's thread; the unit state is changed only inside Synchronize.
    void Execute() override {
        RecordsetPtr chart =
            requestRecordset("ZZJDZL_Chart_List",
                             BackgroundRequest(businessDate(), /*twoBlanks=*/true), "查询做账进度");
        // What the hand-over replaces is released here, not while the user-interface thread
        // waits.
        RecordsetPtr replaced;
        Synchronize([&] {
            TZZJDZLUnitState &unit = zzjdzlUnit();
            replaced = unit.ChartRecordset;
            // A reload moves the view to its date and keeps the chart when it failed, as the
            // main-thread load does.
            if (kind != TLoadKind::First)
                unit.ViewDate = m_outcome.businessDate;
            // A first load stores even a null result, so data left in the shared unit state is not
            // drawn and the placeholder bars stay.
            if (chart || kind == TLoadKind::First)
                unit.ChartRecordset = std::move(chart);
            // Comes after the assignment because ApplyBackgroundLoad reads the recordset from the
            // unit state.
            OnLoaded();
        });
    }
};

// The index is that of the legend entry, of m_seriesTotals and of the series in the chart.
const char *const kSeriesTitles[2] = {"已完成数", "未完成数"};

}  // namespace

TFrameZZJDZL::TFrameZZJDZL(QWidget *parent)
    : TProgressFrameBase(parent), m_ui(std::make_unique<Ui::TFrameZZJDZL>()) {
    m_ui->setupUi(this);
    // setupUi has to run first, since it creates the widgets bound here.
    bindForm(
        {m_ui->DataFrame, m_ui->pnl_left, m_ui->Chart1, m_ui->Panel1, m_ui->Image1, m_ui->Label1});
}

// Defined here because the header only forward-declares the Ui class, and unique_ptr needs the
// complete type to delete it.
TFrameZZJDZL::~TFrameZZJDZL() = default;

void TFrameZZJDZL::InitFrame(bool StartLoad) {
    FPersonKeys = std::make_unique<QStringList>();
    readRefreshPeriod();
    applyPanelColors();
    // Set even when StartLoad is false, as clicks and loadedBusinessDate read it.
    zzjdzlUnit().ViewDate = GetBusinessDate();

    // With the list hidden and the panel's height limits lifted, the chart's panel can take up the
    // freed space.
    DataFrame->hide();
    pnl_left->setMinimumHeight(0);
    pnl_left->setMaximumHeight(QWIDGETSIZE_MAX);
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->setStretchFactor(pnl_left, 1);

    // The heights 1 and 10 below are samples; the tool tips say so while chartLoaded() is false.
    Chart1->RemoveAllSeries();
    auto finished = newOverviewSeries(Chart1, "已完成数", kFinishedColor);
    finished->Add(1, QStringLiteral("无"), HostColorToQColor(kFinishedColor));
    // release() hands the series to the chart, which owns it from here on.
    Chart1->AddSeries(finished.release());
    auto unfinished = newOverviewSeries(Chart1, "未完成数", kUnfinishedColor);
    unfinished->Add(10, QStringLiteral("无"), HostColorToQColor(kUnfinishedColor));
    Chart1->AddSeries(unfinished.release());

    Chart1->Legend()->setVisible(true);
    Chart1->Legend()->setLegendStyle(TLegendStyle::lsSeries);
    Chart1->Legend()->setAlignment(TLegendAlignment::laRight);
    if (StartLoad)
        startBackgroundLoad(TLoadKind::First);
}

TBackgroundWorker *TFrameZZJDZL::newWorker() {
    auto *worker = new TThreadEx(this);
    // The worker deletes itself when its thread ends, so the frame must not delete it.
    worker->setFreeOnTerminate(true);
    worker->OnLoaded = TEvent<void()>(this, &TFrameZZJDZL::ApplyBackgroundLoad);
    return worker;
}

void TFrameZZJDZL::ApplyBackgroundLoad() {
    DataZt.Close();
    // After a failed first load there is no recordset and the placeholder stays; after a failed
    // reload the previous recordset is drawn again.
    if (zzjdzlUnit().ChartRecordset)
        BuildOverviewChart();
}

double TFrameZZJDZL::loadedBusinessDate() const {
    return zzjdzlUnit().ViewDate;
}

void TFrameZZJDZL::LoadOverview() {
    TZZJDZLUnitState &unit = zzjdzlUnit();
    unit.ViewDate = GetBusinessDate();
    // On failure ViewDate has already moved to the new date, and loadApplied is not emitted.
    if (!loadChartRecordset("ZZJDZL_Chart_List", unit.ViewDate, unit.ChartRecordset))
        return;
    BuildOverviewChart();
    emit loadApplied(true);
}

void TFrameZZJDZL::BuildOverviewChart() {
    const RecordsetPtr recordset = zzjdzlUnit().ChartRecordset;
    if (!recordset)
        return;
    if (!FPersonKeys)
        FPersonKeys = std::make_unique<QStringList>();
    FPersonKeys->clear();
    const TChartUpdateGuard drawOnce(Chart1);
    Chart1->RemoveAllSeries();
    // Marked as not loaded until the end: if a field is missing below, the exception leaves an
    // empty chart without keys that does not pass for loaded.
    setChartLoaded(false);
    auto finished = newOverviewSeries(Chart1, "已完成数", kFinishedColor);
    auto unfinished = newOverviewSeries(Chart1, "未完成数", kUnfinishedColor);
    const QColor green = HostColorToQColor(kFinishedColor);
    const QColor red = HostColorToQColor(kUnfinishedColor);

    const int nameField = recordset->fieldIndexOrThrow("vc_name");
    const int finishedField = recordset->fieldIndexOrThrow("ywc");
    const int unfinishedField = recordset->fieldIndexOrThrow("wwc");
    const int keyField = recordset->fieldIndexOrThrow("fzr");
    double totals[2] = {0, 0};
    // The same recordset may have been read to its end by an earlier build; without the rewind a
    // redraw would show no bars.
    recordset->MoveFirst();
    while (!recordset->EOF_()) {
        const QString name = QString::fromStdString(recordset->value(nameField).toString());
        const double done = recordset->value(finishedField).toFloat();
        const double open = recordset->value(unfinishedField).toFloat();
        // Each record adds one point to both series and one key, so index n means the same person
        // in all three.
        finished->Add(done, name, green);
        unfinished->Add(open, name, red);
        totals[0] += done;
        totals[1] += open;
        FPersonKeys->append(QString::fromStdString(recordset->value(keyField).toString()));
        recordset->MoveNext();
    }
    // Finished must be added first: the legend tool tips, the totals and the click handler take
    // series 0 as finished and 1 as unfinished.
    Chart1->AddSeries(finished.release());
    Chart1->AddSeries(unfinished.release());
    m_seriesTotals[0] = totals[0];
    m_seriesTotals[1] = totals[1];
    setChartLoaded(true);
}

QString TFrameZZJDZL::barToolTip(int seriesIndex, int valueIndex) const {
    const TBarSeries *series = Chart1->Series(seriesIndex);
    if (!series || seriesIndex > 1 || valueIndex < 0 || valueIndex >= series->Count())
        return {};
    const TChartPoint &point = series->Point(valueIndex);
    if (!chartLoaded())
        return QStringLiteral("%1：示例高度，尚未加载").arg(series->Title());
    // The share's base is both totals together: with totals of 30 and 10, a bar of 4 is passed as
    // 4 of 40.
    return QStringLiteral("%1 · %2：%3 个账套，%4")
        .arg(point.label, series->Title())
        .arg(static_cast<qint64>(point.value))
        .arg(shareOfAccountSets(point.value, m_seriesTotals[0] + m_seriesTotals[1]));
}

QString TFrameZZJDZL::legendToolTip(int entryIndex) const {
    // The legend lists the two series.
    if (entryIndex < 0 || entryIndex > 1 || entryIndex >= Chart1->SeriesCount())
        return {};
    const QString title = QString::fromUtf8(kSeriesTitles[entryIndex]);
    if (!chartLoaded())
        return QStringLiteral("%1：示例高度，尚未加载").arg(title);
    const double count = m_seriesTotals[entryIndex];
    return QStringLiteral("%1：共 %2 个账套，%3")
        .arg(title)
        .arg(static_cast<qint64>(count))
        .arg(shareOfAccountSets(count, m_seriesTotals[0] + m_seriesTotals[1]));
}

void TFrameZZJDZL::Chart1ClickSeries(TChart *, TBarSeries *series, int valueIndex, Qt::MouseButton,
                                     Qt::KeyboardModifiers, int, int) {
    // The placeholder bars have no key.
    if (!FPersonKeys || FPersonKeys->isEmpty())
        return;
    if (valueIndex < 0 || valueIndex >= FPersonKeys->size())
        return;
    // Kept in a local until sendHostAction returns, because constData() only points into it.
    const QByteArray key = FPersonKeys->at(valueIndex).toUtf8();
    SwitchRec record;
    // Which bar of the person: 0 finished, 1 unfinished, so the host can open that list.
    record.IntValue1 = Chart1->Series(1) == series ? 1 : 0;
    record.IntValue2 = valueIndex;
    record.DateValue = zzjdzlUnit().ViewDate;
    record.StrValue1 = key.constData();
    sendHostAction("ZZJDZL", record);
}
