#pragma once

#include <QPointer>
#include <QWidget>
#include <exception>
#include <string>
#include <vector>

#include "platform/data/ADODataSet.h"

class QFrame;
class QLabel;
class QTimer;
class TBarSeries;
class TBaseListFrame;
class TBackgroundWorker;
class TChart;
class TFrameLoadStatus;
struct TLoadOutcome;
enum class TLoadKind;

// What the progress frame and the overview frame share: the title bar with its refresh image,
// the chart panel, the datasets and the timer, the refresh period, the host's panel colour, the
// chart's settings, the refresh click and the timed reload. Each frame supplies its form and
// its main-thread load.
class TProgressFrameBase : public QWidget {
    Q_OBJECT

public:
    ~TProgressFrameBase() override;

    // Components, named as in the form (objectName).
    TBaseListFrame *DataFrame = nullptr;  // the embedded list
    QFrame *pnl_left = nullptr;
    TChart *Chart1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    QLabel *Label1 = nullptr;
    TADODataSet dsProcessException;
    TADODataSet DataZt;
    TBarSeries *Series2 = nullptr;  // the design-time series; owned by the frame
    QTimer *tmr1 = nullptr;

    // Called once by the entry point, right after the frame is docked.
    virtual void InitFrame(bool StartLoad) = 0;

    // The refresh period in milliseconds, from the host's "XTCS_ZZJDSXSJ" minutes.
    int refreshInterval() const { return FRefreshInterval; }

    // The title bar's account of the data shown: business date and load time, busy, failed.
    TFrameLoadStatus *loadStatus() const { return m_loadStatus; }

    // The worker's hand-over has run (or the worker ended without one): the outcome goes to the
    // title bar and out as backgroundLoadApplied; the first load then starts the timer, a
    // reload shows its messages and then starts the timer again (reloadFinished). User-interface
    // thread.
    void finishBackgroundLoad(const TLoadOutcome &outcome, TLoadKind kind) noexcept;

    // Tooltip texts of the chart: the bar's stage or person, its count and its share of all
    // account sets; empty for none.
    virtual QString barToolTip(int seriesIndex, int valueIndex) const = 0;
    virtual QString legendToolTip(int entryIndex) const = 0;
    // A tooltip as the chart shows it: after a failed load it says the bars are older.
    QString shownToolTip(const QString &text) const;

    // What a click on the refresh image does, callable by name (QMetaObject::invokeMethod) by a
    // host that does not link the frame. An error goes to the application's error handling
    // (after loadApplied(false)); nothing is thrown back to the caller.
    Q_INVOKABLE void RefreshNow();

public slots:
    void FrameResize();
    // The refresh image: a load now on a worker, and the next timed one a full period after it.
    void BitBtn1Click();
    // A timed load on a worker; the timer waits for it (and for its messages).
    void tmr1Timer();
    // A click on a bar; bindForm wires it to the chart, errors going to the error handling.
    virtual void Chart1ClickSeries(TChart *sender, TBarSeries *series, int valueIndex,
                                   Qt::MouseButton button, Qt::KeyboardModifiers shift, int X,
                                   int Y) = 0;

signals:
    // A main-thread load has ended: `applied` when its reply reached the chart.
    void loadApplied(bool applied);
    // The background load's hand-over has run: `ok` when every request gave its recordset.
    void backgroundLoadApplied(bool ok);
    // A timed or clicked reload is over: its messages shown, the timer as it leaves it.
    void reloadFinished(bool ok);

protected:
    explicit TProgressFrameBase(QWidget *parent);

    struct FormParts {
        TBaseListFrame *DataFrame;
        QFrame *pnl_left;
        TChart *Chart1;
        QFrame *Panel1;
        QLabel *Image1;
        QLabel *Label1;
    };
    // Takes the components the form made and gives the chart its design-time settings.
    void bindForm(const FormParts &parts);

    // A new worker of the frame's unit, suspended, freeing itself, OnLoaded set to the frame's
    // hand-over.
    virtual TBackgroundWorker *newWorker() = 0;

    // InitFrame's shared steps: the refresh period, then the panel colours.
    void readRefreshPeriod();
    void applyPanelColors();
    // Starts a load in the background with a worker of newWorker: it frees itself when it
    // ends; the frame keeps only weak references, to cancel its workers when it goes first.
    void startBackgroundLoad(TLoadKind kind);
    // Starts tmr1 unless the period is 0 or less (such a timer must never fire).
    void enableTimer();
    // A reload's chart request: `method` for the business date, DataZt closed and `unitRecordset`
    // replaced by the reply's recordset. A failed request (its error text shown) or an unreadable
    // reply emits loadApplied(false) and gives false.
    bool loadChartRecordset(const std::string &method, double businessDate,
                            RecordsetPtr &unitRecordset);
    // A request of the running main-thread load failed: the title bar says so when it ends.
    void noteLoadError(const std::string &error);
    // The business date the last main-thread load asked for (the unit's ViewDate).
    virtual double loadedBusinessDate() const = 0;
    // Whether the chart shows loaded data rather than the placeholder bars.
    bool chartLoaded() const { return m_chartLoaded; }
    void setChartLoaded(bool loaded);

    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    int FRefreshInterval = 0;

private:
    // Sample heights are never taken for data: while the placeholder bars show, the plot says
    // so ("示例高度，尚未加载", after a failed load "加载失败，以下为示例高度") and the legend
    // gives no counts.
    void markPlaceholder();
    // A reload's end, its messages shown: the timer restarted unless the load raised; a
    // click's exception goes to the error handling.
    void finishReload(TLoadKind kind, const std::exception_ptr &raised, bool ok);

    TFrameLoadStatus *m_loadStatus = nullptr;            // Owned: child of Panel1.
    std::vector<QPointer<TBackgroundWorker>> m_workers;  // Not owned: they free themselves.
    std::string m_loadErrors;
    bool m_loadFailed = false;
    bool m_chartLoaded = false;
};

// The refresh period for the parameter's text: whole minutes, 5 when the text is no integer;
// kept within the timer's range.
int refreshIntervalFromMinutes(const std::string &minutesText);
