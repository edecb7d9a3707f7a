#pragma once

#include <memory>

#include "progress/ProgressFrameBase.h"

namespace Ui {
class TFrameProgress;
}

// The bookkeeping progress view ("做账进度"): the stage chart, one bar per processing stage
// with the number of account sets at that stage, and under it the list of account sets that
// reported an exception.
class TFrameProgress : public TProgressFrameBase {
    Q_OBJECT

public:
    explicit TFrameProgress(QWidget *parent = nullptr);
    ~TFrameProgress() override;

    void InitFrame(bool StartLoad) override;

    // Reloads the exceptions and the stage chart for a fresh business date. A failed request
    // shows its error text and leaves the chart as it was.
    Q_INVOKABLE void LoadProgress();
    // Rebuilds the chart from the unit's overview recordset: eight bars in stage order.
    void BuildStageChart();
    // The background load's hand-over: the chart from the unit's overview recordset when there
    // is one, the exception list bound to the unit's exception recordset (also when it has no
    // records), then the timer.
    void ApplyBackgroundLoad();
    // Requests the exception list for the unit's ViewDate and shows it in DataFrame; an
    // empty or failed reply leaves the list empty.
    void LoadExceptions();
    // DataFrame's open handler: an exception whose code lies in the reserved range goes to the
    // host's clearing library, and the list is reloaded when it was cleared. The answer is not
    // used by the list.
    bool OpenException(const Variant &NodeID);
    // DataFrame's refresh handler ("刷新", F5, the filter's reset): the exception list again
    // for the unit's ViewDate.
    void refreshExceptions(TDataSet *&dataSet);

public slots:
    void Chart1ClickLegend(TChart *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                           int X, int Y);
    void Chart1ClickSeries(TChart *sender, TBarSeries *series, int valueIndex,
                           Qt::MouseButton button, Qt::KeyboardModifiers shift, int X,
                           int Y) override;

public:
    QString barToolTip(int seriesIndex, int valueIndex) const override;
    QString legendToolTip(int entryIndex) const override;

protected:
    TBackgroundWorker *newWorker() override;
    double loadedBusinessDate() const override;

private:
    void showPlaceholderChart();
    // The exception list's key fields, open handler, hidden commands and columns.
    void configureExceptionList();
    // The title bar's note of what the list holds: "未处理异常 N 条（M 个账套）".
    void showExceptionCount();
    // Says, beside the list's current row, that an exception cannot be handled here.
    void showNotHandledHere();

    std::unique_ptr<Ui::TFrameProgress> m_ui;
    // All account sets of the overview the chart was built from: the base of the bars' shares.
    std::int64_t m_accountSets = 0;
};
