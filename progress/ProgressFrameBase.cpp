#include "progress/ProgressFrameBase.h"

#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "context/HostColor.h"
#include "context/SharedSettings.h"
#include "context/qvPubUtils.h"
#include "hostapi/keloLib.h"
#include "hostapi/qvLib.h"
#include "platform/chart/Chart.h"
#include "platform/widgets/EventGuard.h"
#include "progress/BackgroundWorker.h"
#include "progress/BusinessDateRequest.h"
#include "progress/ChartToolTips.h"
#include "progress/FrameLoadStatus.h"

namespace {

constexpr std::uint32_t kBackWall = 0x00FFFFFF;
constexpr std::uint32_t kLeftWall = 0x00D7FFFF;
constexpr int kTitleGap = 4;  // between the title and the refresh image

void paintPanel(QWidget *widget, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace

// Outside any namespace: the resource's init function is declared where this expands.
static void initProgressResources() {
    // The images live in a static library: the resource must be pulled in by name.
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(progress);
        done = true;
    }
}

int refreshIntervalFromMinutes(const std::string &minutesText) {
    bool ok = false;
    long long minutes = QString::fromStdString(minutesText).trimmed().toLongLong(&ok);
    if (!ok)
        minutes = 5;
    const long long ms = std::clamp(minutes, LLONG_MIN / 60000, LLONG_MAX / 60000) * 60000;
    return static_cast<int>(std::clamp<long long>(ms, INT_MIN, INT_MAX));
}

TProgressFrameBase::TProgressFrameBase(QWidget *parent) : QWidget(parent) {
    initProgressResources();
    dsProcessException.setName("dsProcessException");
    DataZt.setName("DataZt");
    Series2 = new TBarSeries(this);
    Series2->setObjectName(QStringLiteral("Series2"));
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    connect(tmr1, &QTimer::timeout, this, &TProgressFrameBase::tmr1Timer);
}

TProgressFrameBase::~TProgressFrameBase() {
    // Never wait here: the worker may be blocked in its hand-over to this very thread. It is
    // told to stop, and its hand-over finds the frame gone.
    for (const QPointer<TBackgroundWorker> &worker : m_workers) {
        if (worker)
            worker->Cancel();
    }
}

void TProgressFrameBase::bindForm(const FormParts &parts) {
    DataFrame = parts.DataFrame;
    pnl_left = parts.pnl_left;
    Chart1 = parts.Chart1;
    Panel1 = parts.Panel1;
    Image1 = parts.Image1;
    Label1 = parts.Label1;
    Image1->installEventFilter(this);

    Chart1->setBackWallColor(HostColorToQColor(kBackWall));
    Chart1->setLeftWallColor(HostColorToQColor(kLeftWall));
    TChartView3D &view = Chart1->View3D();
    view.chart3DPercent = 40;
    view.elevation = 315;
    view.rotation = 360;
    view.perspective = 0;
    view.verticalOffset = -30;
    view.zoomPercent = 88;
    Chart1->Legend()->setAlignment(TLegendAlignment::laRight);
    Chart1->Legend()->setTopPos(9);
    Chart1->AddSeries(Series2);
    m_loadStatus = new TFrameLoadStatus(Panel1, Label1, Image1);
    new TChartToolTips(
        Chart1, [this](int series, int index) { return shownToolTip(barToolTip(series, index)); },
        [this](int entry) { return shownToolTip(legendToolTip(entry)); });
    connect(Chart1, &TChart::ClickSeries, this,
            [this](TChart *sender, TBarSeries *series, int index, Qt::MouseButton button,
                   Qt::KeyboardModifiers shift, int x, int y) {
                GuardEvent([&] { Chart1ClickSeries(sender, series, index, button, shift, x, y); });
            });
    FrameResize();
    markPlaceholder();
}

void TProgressFrameBase::setChartLoaded(bool loaded) {
    m_chartLoaded = loaded;
    if (loaded)
        markPlaceholder();
}

void TProgressFrameBase::markPlaceholder() {
    // A build that failed half-way leaves no bars: nothing to mark then.
    const bool placeholder = !m_chartLoaded && Chart1->SeriesCount() > 0;
    Chart1->Legend()->setValuesShown(!placeholder);
    if (!placeholder)
        Chart1->setOverlayText({});
    else
        Chart1->setOverlayText(m_loadStatus->failed() ? QStringLiteral("加载失败，以下为示例高度")
                                                      : QStringLiteral("示例高度，尚未加载"));
}

void TProgressFrameBase::readRefreshPeriod() {
    FRefreshInterval = refreshIntervalFromMinutes(GetSysParam(0, "XTCS_ZZJDSXSJ", "5"));
    tmr1->setInterval(std::max(FRefreshInterval, 0));
    tmr1->stop();
}

void TProgressFrameBase::applyPanelColors() {
    const QColor color = ReadSharedColor(SharedColor::PanelBack);
    paintPanel(Panel1, color);
    paintPanel(pnl_left, color);
    Chart1->setColor(color);
    // Dark panels keep the title readable.
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, color.lightness() < 110 ? Qt::white : Qt::black);
    Label1->setPalette(palette);
}

void TProgressFrameBase::startBackgroundLoad(TLoadKind kind) {
    std::erase_if(m_workers, [](const QPointer<TBackgroundWorker> &w) { return w.isNull(); });
    TBackgroundWorker *worker = newWorker();
    worker->kind = kind;
    m_workers.emplace_back(worker);
    m_loadStatus->loadStarted();
    worker->Resume();
}

void TProgressFrameBase::finishBackgroundLoad(const TLoadOutcome &outcome,
                                              TLoadKind kind) noexcept {
    try {
        if (outcome.ok)
            m_loadStatus->loadSucceeded(outcome.businessDate, QDateTime::currentDateTime());
        else
            m_loadStatus->loadFailed(QString::fromStdString(outcome.error));
        markPlaceholder();
        emit backgroundLoadApplied(outcome.ok);
        if (kind == TLoadKind::First) {
            // Also after failed requests; an exception leaves the timer off until a click.
            if (!outcome.raised)
                enableTimer();
            return;
        }
        // The messages come after the hand-over, so the worker is not held while they are
        // open; the timer waits for them.
        QPointer<TProgressFrameBase> self(this);
        QTimer::singleShot(
            0, this,
            [self, kind, messages = outcome.messages, raised = outcome.raised, ok = outcome.ok] {
                for (const auto &[text, caption] : messages) {
                    qvMsgBox(text, caption, kMbIconWarning);
                    if (!self)
                        return;
                }
                self->finishReload(kind, raised, ok);
            });
    } catch (...) {
        // Called from the worker's hand-over, which has nobody to report to.
    }
}

void TProgressFrameBase::finishReload(TLoadKind kind, const std::exception_ptr &raised, bool ok) {
    if (!raised) {
        // The next timed load a full period after this one.
        tmr1->stop();
        enableTimer();
    } else if (kind == TLoadKind::Click) {
        // A click's error goes to the application's error handling; the timer stays as it was.
        GuardEvent([&] { std::rethrow_exception(raised); });
    }
    // A timed load that raised leaves the timer off until the refresh image is clicked.
    emit reloadFinished(ok && !raised);
}

QString TProgressFrameBase::shownToolTip(const QString &text) const {
    // After a failed load the bars are those of the last load that succeeded.
    if (text.isEmpty() || !m_chartLoaded || !m_loadStatus->failed())
        return text;
    return text + QStringLiteral("\n（上次成功加载的数据，最近一次加载失败）");
}

void TProgressFrameBase::noteLoadError(const std::string &error) {
    m_loadFailed = true;
    if (error.empty())
        return;
    if (!m_loadErrors.empty())
        m_loadErrors += '\n';
    m_loadErrors += error;
}

void TProgressFrameBase::enableTimer() {
    if (FRefreshInterval > 0)
        tmr1->start(FRefreshInterval);
}

bool TProgressFrameBase::loadChartRecordset(const std::string &method, double businessDate,
                                            RecordsetPtr &unitRecordset) {
    Variant reply;
    std::string error;
    if (!callForBusinessDate(method, businessDate, "查询做账进度", reply, &error)) {
        noteLoadError(error.empty() ? "业务方法 " + method + " 执行失败" : error);
        emit loadApplied(false);
        return false;
    }
    DataZt.Close();
    // The old recordset goes before the new one is read.
    unitRecordset.reset();
    std::string reason;
    unitRecordset = XmlToRecordSet(reply.takeString(), &reason);
    if (!unitRecordset) {
        noteLoadError("业务方法 " + method + " 的返回无法读取：" + reason);
        emit loadApplied(false);
        return false;
    }
    return true;
}

void TProgressFrameBase::FrameResize() {
    if (!Image1)
        return;
    Image1->move(width() - 3 * Image1->width(), Image1->y());
    // The title ends before the image: in a narrow frame it is shortened, not covered.
    if (Label1)
        Label1->resize(std::max(0, Image1->x() - kTitleGap - Label1->x()), Label1->height());
}

void TProgressFrameBase::BitBtn1Click() {
    startBackgroundLoad(TLoadKind::Click);
}

void TProgressFrameBase::RefreshNow() {
    GuardEvent([this] { BitBtn1Click(); });
}

void TProgressFrameBase::tmr1Timer() {
    tmr1->stop();
    try {
        startBackgroundLoad(TLoadKind::Timed);
    } catch (...) {
        // A timed load that cannot start stops the timer until the refresh image is clicked.
    }
}

void TProgressFrameBase::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    FrameResize();
}

bool TProgressFrameBase::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton &&
            Image1->rect().contains(mouse->position().toPoint())) {
            GuardEvent([this] { BitBtn1Click(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
