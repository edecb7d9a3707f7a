#include "progress/qvProgressFrame.h"

#include <QTimer>
#include <memory>

#include "context/HostColor.h"
#include "context/HostEntryPoints.h"
#include "context/qvPubUtils.h"
#include "hostapi/keloLib.h"
#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "platform/chart/Chart.h"
#include "platform/widgets/ColumnEh.h"
#include "platform/widgets/EventGuard.h"
#include "platform/widgets/MenuItem.h"
#include "progress/BackgroundWorker.h"
#include "progress/BusinessDateRequest.h"
#include "progress/ChartToolTips.h"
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

// The progress frame's background load: the overview and the exceptions for a business date
// computed for each request, handed to the unit's recordsets on the user-interface thread.
class TThreadEx : public TBackgroundWorker {
public:
    using TBackgroundWorker::TBackgroundWorker;

protected:
    void Execute() override {
        RecordsetPtr overview = requestRecordset(
            "ProcessOverview", BackgroundRequest(businessDate(), /*twoBlanks=*/true));
        const double overviewDate = m_outcome.businessDate;
        RecordsetPtr exceptions =
            cancelled() ? nullptr
                        : requestRecordset("ProcessException",
                                           BackgroundRequest(businessDate(), /*twoBlanks=*/false));
        // What the chart shows is the overview: its date is the one the title bar gives.
        m_outcome.businessDate = overviewDate;
        Synchronize([&] {
            TProgressUnitState &unit = progressUnit();
            unit.OverviewRecordset = std::move(overview);
            unit.ExceptionRecordset = std::move(exceptions);
            OnLoaded();
        });
    }
};

}  // namespace

TFrameProgress::TFrameProgress(QWidget *parent)
    : TProgressFrameBase(parent), m_ui(std::make_unique<Ui::TFrameProgress>()) {
    m_ui->setupUi(this);
    bindForm(
        {m_ui->DataFrame, m_ui->pnl_left, m_ui->Chart1, m_ui->Panel1, m_ui->Image1, m_ui->Label1});
    Chart1->Legend()->setLegendStyle(TLegendStyle::lsValues);
    connect(Chart1, &TChart::ClickLegend, this,
            [this](TChart *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                   int y) { GuardEvent([&] { Chart1ClickLegend(sender, button, shift, x, y); }); });
}

TFrameProgress::~TFrameProgress() = default;

void TFrameProgress::InitFrame(bool StartLoad) {
    readRefreshPeriod();
    applyPanelColors();
    progressUnit().ViewDate = GetBusinessDate();
    configureExceptionList();
    showPlaceholderChart();
    if (StartLoad) {
        auto *worker = new TThreadEx(this);
        worker->setFreeOnTerminate(true);
        worker->OnLoaded = TEvent<void()>(this, &TFrameProgress::ApplyBackgroundLoad);
        startBackgroundLoad(worker);
    }
}

void TFrameProgress::ApplyBackgroundLoad() {
    const TProgressUnitState &unit = progressUnit();
    DataZt.Close();
    if (unit.OverviewRecordset) {
        DataZt.setRecordset(unit.OverviewRecordset);
        BuildStageChart();
    }
    dsProcessException.Close();
    if (unit.ExceptionRecordset)
        dsProcessException.setRecordset(unit.ExceptionRecordset);
    DataFrame->dsData()->setDataSet(&dsProcessException);
    enableTimer();
}

double TFrameProgress::loadedBusinessDate() const {
    return progressUnit().ViewDate;
}

void TFrameProgress::configureExceptionList() {
    DataFrame->setLookField("l_ztbh;l_errCode;vc_error");
    DataFrame->setOnOpenNode(TEditNodeEvent(this, &TFrameProgress::OpenException));
    for (TMenuItem *item :
         {DataFrame->NacAdd(), DataFrame->NacDel(), DataFrame->NacFind(), DataFrame->NacEdit()})
        item->setVisible(false);

    DataFrame->ApplyColumnSpec(DataFrame->FindColumn("vc_name", true),
                               "title=账套,align=left,width=200");
    TColumnEh *source = DataFrame->FindColumn("vc_source", true);
    DataFrame->ApplyColumnSpec(source, "title=报错来源,align=center,width=80");
    source->KeyList().setItems(StrToArray("GZ,PLZZ,RZQS,GGSJ,DZDZ", ','));
    source->PickList().setItems(StrToArray("估值表,批量做账,日终清算,公共数据,电子对账", ','));
    DataFrame->ApplyColumnSpec(DataFrame->FindColumn("vc_exception", true),
                               "title=异常信息,align=left,width=200");
    // The user's widths and hidden columns of this list, from the user's settings file.
    DataFrame->setLayoutKey("ProgressExceptions");
}

void TFrameProgress::showPlaceholderChart() {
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
    TProgressUnitState &unit = progressUnit();
    unit.ViewDate = GetBusinessDate();
    LoadExceptions();

    if (!loadChartRecordset("ProcessOverview", unit.ViewDate, unit.OverviewRecordset))
        return;
    DataZt.setRecordset(unit.OverviewRecordset);
    BuildStageChart();
    emit loadApplied(true);
}

void TFrameProgress::LoadExceptions() {
    dsProcessException.Close();
    Variant reply;
    std::string error;
    if (!callForBusinessDate("ProcessException", progressUnit().ViewDate, "获取异常信息出错", reply,
                             &error)) {
        noteLoadError(error.empty() ? "业务方法 ProcessException 执行失败" : error);
        return;
    }
    std::string reason;
    const RecordsetPtr recordset = XmlToRecordSet(reply.takeString(), &reason);
    if (!recordset)
        noteLoadError("业务方法 ProcessException 的返回无法读取：" + reason);
    if (recordset && recordset->RecordCount() > 0) {
        dsProcessException.setRecordset(recordset);
        DataFrame->dsData()->setDataSet(&dsProcessException);
    }
}

bool TFrameProgress::OpenException(const Variant &NodeID) {
    const auto accountSet = static_cast<std::int32_t>(NodeID[0].toInt());
    const auto errCode = static_cast<std::int32_t>(NodeID[1].toInt());
    if (!IsClearingErrCode(errCode))
        return false;
    auto liquidate = reinterpret_cast<LiquidateUseInputProc>(
        GetLibProcAddress(kQvLiquidateDll, kLiquidateUseInput));
    if (!liquidate)
        return false;
    QString errText = QString::fromStdString(NodeID[2].toString());
    QString message;
    if (liquidate(accountSet, errCode, &errText, &message))
        LoadExceptions();
    else if (!message.isEmpty())
        qvMsgBox(message.toStdString(), "处理出错", kMbIconWarning);
    return false;
}

void TFrameProgress::BuildStageChart() {
    const RecordsetPtr recordset = progressUnit().OverviewRecordset;
    if (!recordset)
        return;
    Chart1->RemoveAllSeries();
    setChartLoaded(false);
    // Held here until the chart shows it: a reply the filter cannot read leaves no stray series.
    auto series = std::make_unique<TBarSeries>(Chart1);
    {
        FilterReset reset(*recordset);
        for (const TStage &stage : StageTable()) {
            recordset->setFilter("l_type=" + std::to_string(stage.code));
            series->Add(static_cast<double>(recordset->RecordCount()),
                        QString::fromUtf8(stage.caption), HostColorToQColor(stage.color));
        }
    }
    series->setMarksVisible(false);
    m_accountSets = recordset->RecordCount();
    Chart1->AddSeries(series.release());
    setChartLoaded(true);
}

QString TFrameProgress::barToolTip(int seriesIndex, int valueIndex) const {
    const TBarSeries *series = Chart1->Series(seriesIndex);
    if (!series || valueIndex < 0 || valueIndex >= series->Count())
        return {};
    const TChartPoint &point = series->Point(valueIndex);
    if (!chartLoaded())
        return QStringLiteral("%1：示例高度，尚未加载").arg(point.label);
    return QStringLiteral("%1：%2 个账套，%3")
        .arg(point.label)
        .arg(static_cast<qint64>(point.value))
        .arg(shareOfAccountSets(point.value, static_cast<double>(m_accountSets)));
}

QString TFrameProgress::legendToolTip(int entryIndex) const {
    // The legend lists the points of the one series.
    return barToolTip(0, entryIndex);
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
    record.DateValue = progressUnit().ViewDate;
    sendHostAction("Zzjdjk", record);
}

void TFrameProgress::Chart1ClickSeries(TChart *, TBarSeries *, int valueIndex, Qt::MouseButton,
                                       Qt::KeyboardModifiers, int, int) {
    SwitchRec record;
    record.IntValue2 = valueIndex;
    record.DateValue = progressUnit().ViewDate;
    sendHostAction("Zzjdjk", record);
}
