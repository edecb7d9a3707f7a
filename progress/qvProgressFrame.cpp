#include "progress/qvProgressFrame.h"

#include <QTimer>

#include "hostapi/keloLib.h"
#include "module/HostColor.h"
#include "module/qvPubUtils.h"
#include "platform/chart/Chart.h"
#include "platform/widgets/EventGuard.h"
#include "progress/BusinessDateRequest.h"
#include "progress/HostAction.h"
#include "progress/ProgressUnitState.h"
#include "progress/StageTable.h"
#include "ui_FrameProgress.h"

namespace {

constexpr int kLegendEntries = 8;

// Puts the overview recordset's filter back on every path out of the chart build.
class FilterReset {
public:
    explicit FilterReset(Recordset &recordset) : m_recordset(recordset) {}
    ~FilterReset() {
        try {
            m_recordset.setFilter("");
        } catch (...) {
            // Clearing a filter does not fail; nothing to report from a destructor anyway.
        }
    }
    FilterReset(const FilterReset &) = delete;
    FilterReset &operator=(const FilterReset &) = delete;

private:
    Recordset &m_recordset;
};

}  // namespace

TFrameProgress::TFrameProgress(QWidget *parent)
    : TProgressFrameBase(parent), m_ui(std::make_unique<Ui::TFrameProgress>()) {
    m_ui->setupUi(this);
    bindForm(
        {m_ui->DataFrame, m_ui->pnl_left, m_ui->Chart1, m_ui->Panel1, m_ui->Image1, m_ui->Label1});
    Chart1->Legend()->setLegendStyle(TLegendStyle::lsValues);
    // Until the list frame is embedded, its place reads as an empty list.
    QPalette listPalette = DataFrame->palette();
    listPalette.setColor(QPalette::Window, Qt::white);
    DataFrame->setPalette(listPalette);
    connect(Chart1, &TChart::ClickLegend, this,
            [this](TChart *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                   int y) { GuardEvent([&] { Chart1ClickLegend(sender, button, shift, x, y); }); });
}

TFrameProgress::~TFrameProgress() = default;

void TFrameProgress::InitFrame(bool StartLoad) {
    ReadRefreshPeriod();
    ApplyPanelColors();
    ProgressUnit().ViewDate = GetBusinessDate();
    ConfigureExceptionList();
    ShowPlaceholderChart();
    if (StartLoad)
        StartBackgroundLoad();
}

void TFrameProgress::ConfigureExceptionList() {}

void TFrameProgress::ShowPlaceholderChart() {
    Chart1->RemoveAllSeries();
    auto *series = new TBarSeries(Chart1);
    for (const TStage &stage : StageTable()) {
        if (stage.placeholder)
            series->Add(*stage.placeholder, QString::fromUtf8(stage.caption),
                        HostColorToQColor(stage.color));
    }
    series->setMarksVisible(false);
    Chart1->AddSeries(series);
    Chart1->Legend()->setVisible(true);
    Chart1->Legend()->setAlignment(TLegendAlignment::laRight);
}

void TFrameProgress::LoadProgress() {
    TProgressUnitState &unit = ProgressUnit();
    unit.ViewDate = GetBusinessDate();
    LoadExceptions();

    if (!LoadChartRecordset("ProcessOverview", unit.ViewDate, unit.OverviewRecordset))
        return;
    DataZt.setRecordset(unit.OverviewRecordset);
    BuildStageChart();
    emit loadApplied(true);
}

void TFrameProgress::LoadExceptions() {
    dsProcessException.Close();
    Variant reply;
    if (!CallForBusinessDate("ProcessException", ProgressUnit().ViewDate, "获取异常信息出错",
                             reply))
        return;
    const RecordsetPtr recordset = XmlToRecordSet(reply.toString());
    if (recordset && recordset->RecordCount() > 0)
        dsProcessException.setRecordset(recordset);
    // Binding dsProcessException to the list frame's data source comes with the list frame.
}

void TFrameProgress::BuildStageChart() {
    const RecordsetPtr recordset = ProgressUnit().OverviewRecordset;
    if (!recordset)
        return;
    Chart1->RemoveAllSeries();
    auto *series = new TBarSeries(Chart1);
    {
        FilterReset reset(*recordset);
        for (const TStage &stage : StageTable()) {
            recordset->setFilter("l_type=" + std::to_string(stage.code));
            series->Add(static_cast<double>(recordset->RecordCount()),
                        QString::fromUtf8(stage.caption), HostColorToQColor(stage.color));
        }
    }
    series->setMarksVisible(false);
    Chart1->AddSeries(series);
}

void TFrameProgress::Chart1ClickLegend(TChart *, Qt::MouseButton, Qt::KeyboardModifiers, int X,
                                       int Y) {
    const int index = Chart1->Legend()->Clicked(X, Y);
    // A click inside the legend that hits no entry gives -1: it is ignored rather than sent to
    // the host as a stage.
    if (index < 0 || index >= kLegendEntries)
        return;
    SwitchRec record;
    record.IntValue2 = index;
    record.DateValue = ProgressUnit().ViewDate;
    SendHostAction("Zzjdjk", record);
}

void TFrameProgress::Chart1ClickSeries(TChart *, TBarSeries *, int valueIndex, Qt::MouseButton,
                                       Qt::KeyboardModifiers, int, int) {
    SwitchRec record;
    record.IntValue2 = valueIndex;
    record.DateValue = ProgressUnit().ViewDate;
    SendHostAction("Zzjdjk", record);
}
