/*
 * Translates the chart's series into Qt Charts objects and works out where each bar lies.
 * BuildQtChartsPlot gathers bar sets, category texts and the value scale in one TQtChartsPlot;
 * ApplyAxes puts its categories and scale on the axes, and BarSlot computes a bar's place from the
 * same plot. BarSlot repeats the layout Qt Charts uses for these sets, so a change to the bar
 * width or to how sets are formed has to keep the two in step.
 */
#include "platform/chart/QtChartsMapping.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QHash>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "platform/chart/BarSeries.h"
#include "platform/chart/ChartScale.h"

namespace {

constexpr double kSingleBarWidth = 0.7;
constexpr double kGroupWidth = 0.8;
const QColor kAxisColor(0x80, 0x80, 0x80);
const QColor kGridColor(0xdd, 0xdd, 0xdd);

QBarSet *newSet(const QString &label, const QColor &color) {
    auto *set = new QBarSet(label);
    set->setColor(color);
    set->setBorderColor(color.darker(140));
    set->setLabelColor(Qt::black);
    return set;
}

void styleAxis(QAbstractAxis *axis, const QFont &font) {
    axis->setLabelsFont(font);
    axis->setLabelsColor(Qt::black);
    axis->setLinePenColor(kAxisColor);
    axis->setGridLineColor(kGridColor);
}

}  // namespace

// Keeps the order and the count, so index i still means category i. Three labels "A" become "A",
// "A" with one zero-width space and "A" with two.
QStringList UniqueCategories(const std::vector<QString> &labels) {
    QStringList result;
    result.reserve(static_cast<qsizetype>(labels.size()));
    QHash<QString, int> seen;
    for (const QString &label : labels) {
        QString text = label;
        // A category that is still taken after padding (a label that itself ends in zero-width
        // spaces) is padded further.
        while (seen.contains(text))
            text += QChar(0x200B);
        seen.insert(text, 1);
        result.append(text);
    }
    return result;
}

TQtChartsPlot BuildQtChartsPlot(const std::vector<TBarSeries *> &series) {
    TQtChartsPlot plot;
    int categoryCount = 0;
    for (const TBarSeries *s : series)
        categoryCount = std::max(categoryCount, s->Count());
    // The null series in this empty plot is what makes ApplyAxes hide both axes.
    if (categoryCount == 0)
        return plot;

    // Category i is labelled by the first series that has a point i.
    std::vector<QString> labels(static_cast<std::size_t>(categoryCount));
    // A separate flag is needed because a point's label may itself be empty, and an empty label
    // still counts as the category's text.
    std::vector<bool> labelled(labels.size(), false);
    double maxValue = 0;
    bool wholeValues = true;
    bool marks = false;
    for (const TBarSeries *s : series) {
        marks = marks || s->MarksVisible();
        for (int i = 0; i < s->Count(); ++i) {
            const TChartPoint &point = s->Point(i);
            const auto at = static_cast<std::size_t>(i);
            if (!labelled[at]) {
                labels[at] = point.label;
                labelled[at] = true;
            }
            // NaN and infinite values are left out of the scale, so one of them cannot spoil the
            // axis for the other bars.
            if (std::isfinite(point.value)) {
                maxValue = std::max(maxValue, point.value);
                wholeValues = wholeValues && point.value == std::trunc(point.value);
            }
        }
    }

    if (series.size() == 1) {
        const TBarSeries *only = series.front();
        auto *stacked = new QStackedBarSeries;
        plot.setPerPoint = true;
        plot.barWidth = kSingleBarWidth;
        for (int i = 0; i < only->Count(); ++i) {
            const TChartPoint &point = only->Point(i);
            QBarSet *set = newSet(point.label, point.color);
            // Each set has a value only in its own category and 0 elsewhere. Points 4, 7 and 2
            // give sets 4,0,0 and 0,7,0 and 0,0,2, so each stack shows a single bar in its own
            // colour.
            for (int c = 0; c < categoryCount; ++c)
                set->append(c == i ? point.value : 0.0);
            stacked->append(set);
            plot.sets.push_back(set);
        }
        plot.series = stacked;
    } else {
        auto *grouped = new QBarSeries;
        plot.barWidth = kGroupWidth;
        // Sets are appended in series order, so a set's index equals its series' index; focusRect
        // passes the series index to BarSlot on that ground.
        for (const TBarSeries *s : series) {
            QBarSet *set = newSet(s->Title(), s->SeriesColor());
            for (const TChartPoint &point : s->Points())
                set->append(point.value);
            grouped->append(set);
            plot.sets.push_back(set);
        }
        plot.series = grouped;
    }
    plot.series->setBarWidth(plot.barWidth);
    if (marks) {
        plot.series->setLabelsVisible(true);
        plot.series->setLabelsFormat(QStringLiteral("@value"));
        plot.series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    }

    // labels keeps equal texts as they are for display, while categories holds the unique forms
    // for the axis; both use the same index.
    plot.labels = QStringList(labels.begin(), labels.end());
    plot.categories = UniqueCategories(labels);
    plot.scale = NiceValueScale(maxValue, wholeValues, marks);
    return plot;
}

void StyleAxes(QBarCategoryAxis *categories, QValueAxis *values, const QFont &font) {
    styleAxis(categories, font);
    categories->setGridLineVisible(false);
    categories->setTruncateLabels(false);
    categories->setLabelsVisible(false);
    styleAxis(values, font);
    // The tick interval that ApplyAxes sets counts only with dynamic ticks, and the anchor at 0
    // puts them on multiples of the step.
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(0);
    values->setMinorTickCount(0);
}

void ApplyAxes(const TQtChartsPlot &plot, QBarCategoryAxis *categories, QValueAxis *values) {
    categories->setCategories(plot.categories);
    // Qt Charts lays out one tick per step as soon as the range changes: a range set under a
    // much finer old step (or a fine step under the old wide range) would ask for a tick per
    // unit. Whichever goes first, range or step, keeps the coarser step in force.
    if (plot.scale.step >= values->tickInterval()) {
        // Going from step 1 to a top of 1000 with step 200, the step goes first; otherwise the new
        // range would briefly hold about a thousand ticks.
        values->setTickInterval(plot.scale.step);
        values->setRange(0, plot.scale.top);
    } else {
        // The reverse case: from a top of 1000 with step 200 to a top of 5 with step 1, the range
        // shrinks first.
        values->setRange(0, plot.scale.top);
        values->setTickInterval(plot.scale.step);
    }
    // Whole steps need no decimals; a step of 0.5 does, and %g writes them without trailing zeros.
    values->setLabelFormat(plot.scale.step == std::trunc(plot.scale.step) ? QStringLiteral("%.0f")
                                                                          : QStringLiteral("%g"));
    categories->setVisible(plot.series != nullptr);
    values->setVisible(plot.series != nullptr);
}

TBarSlot BarSlot(const TQtChartsPlot &plot, int set, int category) {
    // With one set per point each bar stands alone on its category, so the set index plays no
    // part.
    if (plot.setPerPoint)
        return {static_cast<double>(category), plot.barWidth};
    // At least 1, so a plot without sets does not divide by zero.
    const double count = std::max<double>(1, static_cast<double>(plot.sets.size()));
    const double width = plot.barWidth / count;
    // Two sets with bar width 0.8 get 0.4 each: in category 3 set 0 is centred on 2.8 and set 1 on
    // 3.2.
    return {category - plot.barWidth / 2 + (set + 0.5) * width, width};
}
