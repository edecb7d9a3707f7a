#include "progress/qvProgressFrame.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTimer>
#include <QToolTip>
#include <array>
#include <memory>
#include <optional>
#include <unordered_set>

#include "context/HostColor.h"
#include "context/HostEntryPoints.h"
#include "context/qvPubUtils.h"
#include "hostapi/keloLib.h"
#include "hostapi/qvLib.h"
#include "listframe/BaseListFrame.h"
#include "listframe/ShownTitle.h"
#include "platform/chart/Chart.h"
#include "platform/widgets/ColumnEh.h"
#include "platform/widgets/DBGridEh.h"
#include "platform/widgets/EventGuard.h"
#include "platform/widgets/MenuItem.h"
#include "progress/BackgroundWorker.h"
#include "progress/BusinessDateRequest.h"
#include "progress/ChartToolTips.h"
#include "progress/FrameLoadStatus.h"
#include "progress/HostAction.h"
#include "progress/LoadErrorText.h"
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

// Stage codes -1..7 by slot code + 1.
constexpr std::size_t kStageSlots = std::tuple_size_v<decltype(TStageCounts::counts)>;

// The records per stage code in one pass, as the filters "l_type=<code>" count them, for an
// integer stage field on an unfiltered recordset (a million account sets: one walk instead of
// eight filtered ones, while the user-interface thread waits). Nothing for other fields: the
// filters then decide.
std::optional<std::array<std::int64_t, kStageSlots>> countStages(const Recordset &recordset) {
    const int field = recordset.fieldIndex("l_type");
    if (field < 0 || !recordset.filter().empty())
        return std::nullopt;
    switch (recordset.field(field).type) {
        case RsType::SmallInt:
        case RsType::Integer:
        case RsType::BigInt:
            break;
        default:
            return std::nullopt;
    }
    std::array<std::int64_t, kStageSlots> counts{};
    const std::int64_t rows = recordset.RecordCount();
    for (std::int64_t position = 1; position <= rows; ++position) {
        const Variant value = recordset.valueAt(position, field);
        if (value.isNullOrEmpty())
            continue;
        const std::int64_t code = value.toInt();
        if (code >= -1 && code <= 7)
            ++counts[static_cast<std::size_t>(code + 1)];
    }
    return counts;
}

// The progress frame's background load: the overview and the exceptions for a business date
// computed for each request, handed to the unit's recordsets on the user-interface thread.
class TThreadEx : public TBackgroundWorker {
public:
    using TBackgroundWorker::TBackgroundWorker;

protected:
    void Execute() override {
        std::string overviewRequest = BackgroundRequest(businessDate(), /*twoBlanks=*/true);
        const double overviewDate = m_outcome.businessDate;
        // The exceptions are asked for at the same time: the two replies take the service
        // about as long each, and the frame shows nothing before both are in.
        TRequestAside exceptionRequest(*this, "ProcessException",
                                       BackgroundRequest(businessDate(), /*twoBlanks=*/false),
                                       QT_TRANSLATE_NOOP("ProgressFrame", "获取异常信息出错"));
        RecordsetPtr overview = requestRecordset(
            "ProcessOverview", overviewRequest, QT_TRANSLATE_NOOP("ProgressFrame", "查询做账进度"));
        // Counted here, off the user-interface thread, for the chart the hand-over builds.
        std::optional<TStageCounts> stageCounts;
        if (overview) {
            if (const auto counted = countStages(*overview))
                stageCounts = TStageCounts{overview.get(), *counted};
        }
        RecordsetPtr exceptions = exceptionRequest.take();
        // What the chart shows is the overview: its date is the one the title bar gives.
        m_outcome.businessDate = overviewDate;
        // What the hand-over replaces is released here, after it, not while the
        // user-interface thread waits (a million rows take a while to free).
        RecordsetPtr replacedOverview;
        RecordsetPtr replacedExceptions;
        Synchronize([&] {
            TProgressUnitState &unit = progressUnit();
            replacedOverview = unit.OverviewRecordset;
            replacedExceptions = unit.ExceptionRecordset;
            // A reload moves the view to its date, as the main-thread load does.
            if (kind != TLoadKind::First)
                unit.ViewDate = overviewDate;
            // A failed request keeps what the frame shows, as the main-thread load does.
            if (overview || kind == TLoadKind::First) {
                unit.OverviewRecordset = std::move(overview);
                unit.OverviewStageCounts = stageCounts;
            }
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
    if (StartLoad)
        startBackgroundLoad(TLoadKind::First);
}

TBackgroundWorker *TFrameProgress::newWorker() {
    auto *worker = new TThreadEx(this);
    worker->setFreeOnTerminate(true);
    worker->OnLoaded = TEvent<void()>(this, &TFrameProgress::ApplyBackgroundLoad);
    return worker;
}

void TFrameProgress::ApplyBackgroundLoad() {
    const TProgressUnitState &unit = progressUnit();
    DataZt.Close();
    if (unit.OverviewRecordset) {
        DataZt.setRecordset(unit.OverviewRecordset);
        BuildStageChart();
    }
    // The list is bound directly: it keeps the user's place itself.
    const TBaseListFrame::TListPlace place = DataFrame->SavePlace();
    dsProcessException.Close();
    if (unit.ExceptionRecordset)
        dsProcessException.setRecordset(unit.ExceptionRecordset);
    DataFrame->dsData()->setDataSet(&dsProcessException);
    DataFrame->RestorePlace(place);
    showExceptionCount();
}

void TFrameProgress::refreshExceptions(TDataSet *&dataSet) {
    LoadExceptions();
    dataSet = &dsProcessException;
}

void TFrameProgress::showExceptionCount() {
    const RecordsetPtr &rows = dsProcessException.Recordset();
    if (!dsProcessException.Active() || !rows) {
        loadStatus()->setNote(
            QCoreApplication::translate("ProgressFrame", "未处理异常 %1 条（%2 个账套）")
                .arg(0)
                .arg(0));
        return;
    }
    // Counted on a clone: the list's own filter and sort stay as the user left them.
    const RecordsetPtr all = rows->Clone(LockType::ReadOnly);
    all->setFilter("");
    all->setSort("");
    const int key = all->fieldIndex("l_ztbh");
    const std::int64_t count = all->RecordCount();
    std::int64_t accountSets = 0;
    if (key >= 0 && count > 0) {
        // The service replies in account-set order: a walk counts the changes. Any other
        // order is counted with a set.
        std::int64_t previous = 0;
        bool ordered = true;
        for (std::int64_t position = 1; position <= count && ordered; ++position) {
            const std::int64_t ztbh = all->valueAt(position, key).toInt();
            ordered = position == 1 || ztbh >= previous;
            accountSets += position == 1 || ztbh != previous;
            previous = ztbh;
        }
        if (!ordered) {
            std::unordered_set<std::int64_t> seen;
            for (std::int64_t position = 1; position <= count; ++position)
                seen.insert(all->valueAt(position, key).toInt());
            accountSets = static_cast<std::int64_t>(seen.size());
        }
    }
    loadStatus()->setNote(
        QCoreApplication::translate("ProgressFrame", "未处理异常 %1 条（%2 个账套）")
            .arg(QLocale().toString(static_cast<qint64>(count)))
            .arg(QLocale().toString(static_cast<qint64>(accountSets))));
}

double TFrameProgress::loadedBusinessDate() const {
    return progressUnit().ViewDate;
}

void TFrameProgress::configureExceptionList() {
    DataFrame->setLookField("l_ztbh;l_errCode;vc_error");
    DataFrame->setOnOpenNode(TEditNodeEvent(this, &TFrameProgress::OpenException));
    // The list is bound directly; its refresh command reloads it through this.
    DataFrame->setOnRefresh(TRefreshEvent(this, &TFrameProgress::refreshExceptions));
    for (TMenuItem *item :
         {DataFrame->NacAdd(), DataFrame->NacDel(), DataFrame->NacFind(), DataFrame->NacEdit()})
        item->setVisible(false);

    TColumnEh *name = DataFrame->FindColumn("vc_name", true);
    DataFrame->ApplyColumnSpec(name, "title=账套,align=left,width=200");
    setShownTitle(name, "ProgressFrame", QT_TRANSLATE_NOOP("ProgressFrame", "账套"));
    TColumnEh *source = DataFrame->FindColumn("vc_source", true);
    DataFrame->ApplyColumnSpec(source, "title=报错来源,align=center,width=80");
    setShownTitle(source, "ProgressFrame", QT_TRANSLATE_NOOP("ProgressFrame", "报错来源"));
    source->KeyList().setItems(StrToArray("GZ,PLZZ,RZQS,GGSJ,DZDZ", ','));
    // The sources' captions are shown only: what the list compares is the key.
    source->PickList().setItems(StrToArray(
        QCoreApplication::translate("ProgressFrame", "估值表,批量做账,日终清算,公共数据,电子对账")
            .toStdString(),
        ','));
    TColumnEh *exception = DataFrame->FindColumn("vc_exception", true);
    DataFrame->ApplyColumnSpec(exception, "title=异常信息,align=left,width=200");
    setShownTitle(exception, "ProgressFrame", QT_TRANSLATE_NOOP("ProgressFrame", "异常信息"));
    // The user's widths and hidden columns of this list, from the user's settings file.
    DataFrame->setLayoutKey("ProgressExceptions");
}

void TFrameProgress::showPlaceholderChart() {
    Chart1->RemoveAllSeries();
    auto *series = new TBarSeries(Chart1);
    for (const TStage &stage : StageTable()) {
        if (stage.placeholder)
            series->Add(*stage.placeholder, stageCaption(stage), HostColorToQColor(stage.color));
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

    // Counts belong to the recordset they were made from; this load replaces it.
    unit.OverviewStageCounts.reset();
    if (!loadChartRecordset("ProcessOverview", unit.ViewDate, unit.OverviewRecordset))
        return;
    DataZt.setRecordset(unit.OverviewRecordset);
    BuildStageChart();
    emit loadApplied(true);
}

void TFrameProgress::LoadExceptions() {
    const TBaseListFrame::TListPlace place = DataFrame->SavePlace();
    dsProcessException.Close();
    Variant reply;
    std::string error;
    if (!callForBusinessDate(
            "ProcessException", progressUnit().ViewDate,
            QCoreApplication::translate("ProgressFrame", "获取异常信息出错").toStdString(), reply,
            &error)) {
        noteLoadError(error.empty() ? methodFailedText("ProcessException") : error);
        return;
    }
    std::string reason;
    const RecordsetPtr recordset = XmlToRecordSet(reply.takeString(), &reason);
    if (!recordset)
        noteLoadError(unreadableReplyText("ProcessException", reason));
    if (recordset && recordset->RecordCount() > 0) {
        dsProcessException.setRecordset(recordset);
        DataFrame->dsData()->setDataSet(&dsProcessException);
        DataFrame->RestorePlace(place);
    }
    if (recordset)
        showExceptionCount();
    else
        loadStatus()->setNote({});
}

bool TFrameProgress::OpenException(const Variant &NodeID) {
    const auto accountSet = static_cast<std::int32_t>(NodeID[0].toInt());
    const auto errCode = static_cast<std::int32_t>(NodeID[1].toInt());
    if (!IsClearingErrCode(errCode)) {
        showNotHandledHere();
        return false;
    }
    auto liquidate = reinterpret_cast<LiquidateUseInputProc>(
        GetLibProcAddress(kQvLiquidateDll, kLiquidateUseInput));
    if (!liquidate)
        return false;
    QString errText = QString::fromStdString(NodeID[2].toString());
    QString message;
    if (liquidate(accountSet, errCode, &errText, &message))
        LoadExceptions();
    else if (!message.isEmpty())
        qvMsgBox(message.toStdString(),
                 QCoreApplication::translate("ProgressFrame", "处理出错").toStdString(),
                 kMbIconWarning);
    return false;
}

void TFrameProgress::showNotHandledHere() {
    TDBGridEh *grid = DataFrame->DBGridEh1();
    QPoint at(grid->width() / 3, grid->height() / 3);
    for (int row = 1; row <= grid->VisibleRowCount(); ++row) {
        if (grid->RowRecNo(row) == dsProcessException.RecNo()) {
            const QRect cell = grid->CellRect(grid->DataColToGridCol(0), row);
            at = cell.bottomLeft() + QPoint(cell.width() / 2, 2);
            break;
        }
    }
    // No message box: the list stays at hand, the reason shows where the user looks.
    QToolTip::showText(grid->mapToGlobal(at),
                       QCoreApplication::translate("ProgressFrame", "此类异常不能在这里处理"),
                       grid);
}

void TFrameProgress::BuildStageChart() {
    const RecordsetPtr recordset = progressUnit().OverviewRecordset;
    if (!recordset)
        return;
    const TChartUpdateGuard drawOnce(Chart1);
    Chart1->RemoveAllSeries();
    setChartLoaded(false);
    // Held here until the chart shows it: a reply the filter cannot read leaves no stray series.
    auto series = std::make_unique<TBarSeries>(Chart1);
    const std::optional<TStageCounts> &known = progressUnit().OverviewStageCounts;
    const std::optional<std::array<std::int64_t, kStageSlots>> counted =
        known && known->countedFrom == recordset.get() ? known->counts : countStages(*recordset);
    {
        FilterReset reset(*recordset);
        for (const TStage &stage : StageTable()) {
            std::int64_t count = 0;
            if (counted) {
                const int slot = stage.code + 1;  // the exception stage (-1) is slot 0
                count = (*counted)[static_cast<std::size_t>(slot)];
            } else {
                recordset->setFilter("l_type=" + std::to_string(stage.code));
                count = recordset->RecordCount();
            }
            series->Add(static_cast<double>(count), stageCaption(stage),
                        HostColorToQColor(stage.color));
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
        return QCoreApplication::translate("ChartToolTips", "%1：示例高度，尚未加载")
            .arg(point.label);
    // The bar counts account sets at the exception stage, not the exceptions the list holds.
    if (valueIndex == 0)
        return QCoreApplication::translate("ChartToolTips", "%1：%2 个账套处于异常阶段，%3")
            .arg(point.label)
            .arg(QLocale().toString(static_cast<qint64>(point.value)))
            .arg(shareOfAccountSets(point.value, static_cast<double>(m_accountSets)));
    return QCoreApplication::translate("ChartToolTips", "%1：%2 个账套，%3")
        .arg(point.label)
        .arg(QLocale().toString(static_cast<qint64>(point.value)))
        .arg(shareOfAccountSets(point.value, static_cast<double>(m_accountSets)));
}

QString TFrameProgress::barName(int seriesIndex, int valueIndex) const {
    const TBarSeries *series = Chart1->Series(seriesIndex);
    if (!series || valueIndex < 0 || valueIndex >= series->Count())
        return {};
    const TChartPoint &point = series->Point(valueIndex);
    if (!chartLoaded())
        return spokenPlaceholder(point.label);
    return spokenAccountSets(point.label, point.value, static_cast<double>(m_accountSets));
}

QString TFrameProgress::legendName(int entryIndex) const {
    return barName(0, entryIndex);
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
