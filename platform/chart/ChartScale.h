#pragma once

#include <QString>

// The value axis of a bar chart: from 0 to `top` in steps of `step` (1, 2 or 5 times a power
// of ten, whole numbers when every value is whole).
struct TValueScale {
    double top = 5;
    double step = 1;
};

// `maxValue` is the highest bar (values below 0 count as 0). The highest bar never reaches the
// top; `roomForMarks` keeps space above it for its value mark.
TValueScale NiceValueScale(double maxValue, bool wholeValues, bool roomForMarks);

// A value as the legend and the marks show it: thousands separated, at most three decimals,
// no trailing zeros ("1,234", "12.5").
QString FormatChartValue(double value);
