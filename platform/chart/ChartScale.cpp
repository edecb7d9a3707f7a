/*
 * Chooses a round axis top and step for a bar chart, and writes values as short text.
 */
#include "platform/chart/ChartScale.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

TValueScale NiceValueScale(double maxValue, bool wholeValues, bool roomForMarks) {
    constexpr double kIntervals = 5;
    // Infinite, NaN and negative maxima count as 0 and give the default axis, which also keeps
    // log10 below away from 0.
    const double top = std::isfinite(maxValue) ? std::max(maxValue, 0.0) : 0.0;
    if (top == 0)
        return {kIntervals, 1};

    const double raw = top / kIntervals;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    // A maximum of 37 gives raw 7.4, magnitude 1 and step 10, so the axis ends at 40.
    double step = (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
    if (wholeValues)
        step = std::max(1.0, std::round(step));

    // The small subtraction stops rounding error from adding a step when the maximum is an exact
    // multiple. With 39 and step 10 the gap is 1: enough without marks, but with marks the top
    // becomes 50.
    double axisTop = std::ceil(top / step - 1e-9) * step;
    // The highest bar stays clear of the frame, and so does its mark when marks are drawn.
    if (axisTop - top < step * (roomForMarks ? 0.2 : 0.05))
        axisTop += step;
    return {axisTop, step};
}

QString FormatChartValue(double value) {
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const double rounded = std::round(value * 1000) / 1000;
    // Below this bound doubles hold whole numbers exactly and fit a qlonglong. NaN fails the
    // comparison.
    if (std::abs(rounded) < 9e15 && rounded == std::trunc(rounded))
        return locale.toString(static_cast<qlonglong>(rounded));
    QString text = locale.toString(rounded, 'f', 3);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}
