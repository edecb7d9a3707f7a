#pragma once

#include <QTableWidget>
#include <vector>

class TBarSeries;

// A chart's series as a small table, for whoever would rather read the numbers than the bars:
// a row per category (the labels under the bars), a column per series, the values as the chosen
// language writes numbers. Read-only.
class TChartSeriesTable : public QTableWidget {
    Q_OBJECT

public:
    explicit TChartSeriesTable(QWidget *parent);

    void showSeries(const std::vector<TBarSeries *> &series);
};
