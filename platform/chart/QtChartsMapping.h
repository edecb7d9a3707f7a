#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/chart/ChartScale.h"

class QAbstractBarSeries;
class QBarCategoryAxis;
class QBarSet;
class QValueAxis;
class TBarSeries;

// How the facade's series are drawn by Qt Charts. Qt Charts colours bars per bar set, not per
// bar, so a chart of one series gets one bar set per point, stacked, so that each bar has its own
// colour and stands centred on its category; a chart of several series gets one bar set per
// series, grouped, in the series' colours.
struct TQtChartsPlot {
    QAbstractBarSeries *series = nullptr;  // nullptr when there is nothing to draw
    std::vector<QBarSet *> sets;
    bool setPerPoint = false;
    double barWidth = 0;  // in categories
    QStringList labels;   // the categories' texts as the labels under the bars show them
    QStringList categories;
    TValueScale scale;
};

// The series and its sets are unparented; the caller hands them to a chart.
TQtChartsPlot BuildQtChartsPlot(const std::vector<TBarSeries *> &series);

// The chart keeps its two axes for its lifetime (axes removed from a chart are drawn until
// they are deleted, which would leave a stale scale in a picture taken at once). The category
// axis draws no labels of its own: the chart sets them so that they stay readable when the
// categories get narrow (CategoryLabels.h).
void StyleAxes(QBarCategoryAxis *categories, QValueAxis *values, const QFont &font);
void ApplyAxes(const TQtChartsPlot &plot, QBarCategoryAxis *categories, QValueAxis *values);

// Where bar set `set`'s bar of category `category` lies, in category units: its centre and
// width.
struct TBarSlot {
    double center = 0;
    double width = 0;
};
TBarSlot BarSlot(const TQtChartsPlot &plot, int set, int category);

// Category texts must be unique on a Qt Charts category axis; equal labels get trailing
// zero-width spaces, which draw as nothing.
QStringList UniqueCategories(const std::vector<QString> &labels);
