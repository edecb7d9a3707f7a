#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <vector>

class TChart;

// One bar of a series: its own value, label (the category text under the bar and the legend
// caption) and colour.
struct TChartPoint {
    double value = 0;
    QString label;
    QColor color;
};

// A bar series in the chart's vocabulary: a title, a series colour and a list of points.
// Marks, when visible, show each bar's value above it.
//
// A series belongs to its QObject parent. A chart releases the series it owns (parent is the
// chart) when they are removed from it; a series owned elsewhere is only detached.
class TBarSeries : public QObject {
    Q_OBJECT

public:
    explicit TBarSeries(QObject *owner = nullptr);
    ~TBarSeries() override;

    QString Title() const { return m_title; }
    void setTitle(const QString &title);
    QColor SeriesColor() const { return m_color; }
    void setSeriesColor(const QColor &color);

    bool MarksVisible() const { return m_marksVisible; }
    void setMarksVisible(bool visible);

    // Appends a point and returns its value index.
    int Add(double value, const QString &label, const QColor &color);
    void Clear();
    int Count() const { return static_cast<int>(m_points.size()); }
    const TChartPoint &Point(int index) const;  // index must be valid
    const std::vector<TChartPoint> &Points() const { return m_points; }

    // The chart showing this series, or nullptr.
    TChart *ParentChart() const { return m_chart; }

signals:
    void changed();

private:
    friend class TChart;
    QString m_title;
    QColor m_color = Qt::red;
    bool m_marksVisible = true;
    std::vector<TChartPoint> m_points;
    TChart *m_chart = nullptr;  // Not owned.
};
