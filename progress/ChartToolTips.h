#pragma once

#include <QObject>
#include <QString>
#include <functional>

class TChart;

// Tooltips for a chart's bars and legend entries. The texts come from the frame, which knows
// what a bar stands for; an empty text shows no tooltip. Bars are found with the chart's own
// hit geometry, so the chart needs no knowledge of what its bars mean.
class TChartToolTips : public QObject {
public:
    using BarText = std::function<QString(int seriesIndex, int valueIndex)>;
    using EntryText = std::function<QString(int entryIndex)>;

    TChartToolTips(TChart *chart, BarText barText, EntryText entryText);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TChart *m_chart;          // Not owned: the parent.
    QWidget *m_plotViewport;  // Not owned: the chart's.
    BarText m_barText;
    EntryText m_entryText;
};

// "占全部账套 12.5%" for `count` of `total`; an empty total gives "—".
QString shareOfAccountSets(double count, double total);
