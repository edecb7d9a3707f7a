#pragma once

#include <QStringList>
#include <memory>

#include "progress/ProgressFrameBase.h"

namespace Ui {
class TFrameZZJDZL;
}

// The bookkeeping progress overview (" 做账进度总览"): per person in charge, the finished and the
// unfinished account sets as two bars side by side. A click on either bar of a person asks the
// host to open its view for that person.
class TFrameZZJDZL : public TProgressFrameBase {
    Q_OBJECT

public:
    explicit TFrameZZJDZL(QWidget *parent = nullptr);
    ~TFrameZZJDZL() override;

    void InitFrame(bool StartLoad) override;

    // Reloads the overview for a fresh business date. A failed request shows its error text and
    // leaves the chart as it was.
    Q_INVOKABLE void LoadOverview();
    // Rebuilds the two series and FPersonKeys from the unit's chart recordset.
    void BuildOverviewChart();
    // The background load's hand-over: the chart from the unit's chart recordset when there is
    // one, then the timer.
    void ApplyBackgroundLoad();

    QString barToolTip(int seriesIndex, int valueIndex) const override;
    QString legendToolTip(int entryIndex) const override;

    // One person key per point, in point order; created by InitFrame.
    const QStringList *personKeys() const { return FPersonKeys.get(); }

public slots:
    void Chart1ClickSeries(TChart *sender, TBarSeries *series, int valueIndex,
                           Qt::MouseButton button, Qt::KeyboardModifiers shift, int X,
                           int Y) override;

protected:
    TBackgroundWorker *newWorker() override;
    double loadedBusinessDate() const override;

private:
    std::unique_ptr<Ui::TFrameZZJDZL> m_ui;
    std::unique_ptr<QStringList> FPersonKeys;
    // The finished and unfinished account sets of everyone, per series: the bars' share base.
    double m_seriesTotals[2] = {0, 0};
};
