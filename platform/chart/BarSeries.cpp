/*
 * Stores the bars and display settings of a series and emits changed() after each edit, even when
 * the new value equals the old.
 */
#include "platform/chart/BarSeries.h"

#include <cassert>

#include "platform/chart/Chart.h"

TBarSeries::TBarSeries(QObject *owner) : QObject(owner) {}

TBarSeries::~TBarSeries() {
    // Lets the chart drop its pointer before this object is gone.
    if (m_chart)
        m_chart->forgetSeries(this);
}

void TBarSeries::setTitle(const QString &title) {
    m_title = title;
    emit changed();
}

void TBarSeries::setSeriesColor(const QColor &color) {
    m_color = color;
    emit changed();
}

void TBarSeries::setMarksVisible(bool visible) {
    m_marksVisible = visible;
    emit changed();
}

int TBarSeries::Add(double value, const QString &label, const QColor &color) {
    m_points.push_back({value, label, color});
    emit changed();
    return Count() - 1;
}

void TBarSeries::Clear() {
    m_points.clear();
    emit changed();
}

const TChartPoint &TBarSeries::Point(int index) const {
    // Checked only in builds with asserts, so callers must keep index within 0 to Count() - 1.
    assert(index >= 0 && index < Count());
    return m_points[static_cast<std::size_t>(index)];
}
