#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/chart/BarSeries.h"
#include "platform/chart/ChartLegend.h"

class QBarCategoryAxis;
class QLabel;
class QChart;
class QValueAxis;
class TCategoryLabelItem;
class TChartView;
struct TQtChartsPlot;

// The perspective settings of a 3D bar chart. Qt Charts draws in 2D only, so these are kept as
// set and have no effect on the picture.
struct TChartView3D {
    bool view3D = true;
    int chart3DPercent = 15;
    int elevation = 345;
    int rotation = 345;
    int perspective = 15;
    int verticalOffset = 0;
    int zoomPercent = 100;
};

// A bar chart with a legend beside it. Series are added and removed in the facade's terms; the
// chart redraws itself through Qt Charts whenever its series or their points change.
//
// Clicks: a left-button click on a bar (Qt Charts reports no other) raises ClickSeries with the
// series and the value index; a click on the legend raises ClickLegend, whose handler asks
// Legend()->Clicked(x, y) for the entry. Coordinates are the chart widget's.
class TChart : public QWidget {
    Q_OBJECT

public:
    explicit TChart(QWidget *parent = nullptr);
    ~TChart() override;

    int SeriesCount() const { return static_cast<int>(m_series.size()); }
    TBarSeries *Series(int index) const;  // nullptr when out of range
    // Shows `series` after the others. A series is in at most one chart.
    void AddSeries(TBarSeries *series);
    // Takes every series out; those the chart owns (parent is the chart) are released.
    void RemoveAllSeries();

    // Between these the chart is not redrawn for each change; EndUpdate redraws it once. They
    // nest. A chart rebuilt from scratch (remove all, add each) builds its plot once so.
    void BeginUpdate() { ++m_updateDepth; }
    void EndUpdate();

    TChartLegend *Legend() const { return m_legend; }

    // Background of the chart and of the legend's surroundings.
    QColor Color() const { return m_color; }
    void setColor(const QColor &color);
    // The plot area's background.
    QColor BackWallColor() const { return m_backWall; }
    void setBackWallColor(const QColor &color);
    // Kept as set: a 2D chart has no side wall.
    QColor LeftWallColor() const { return m_leftWall; }
    void setLeftWallColor(const QColor &color) { m_leftWall = color; }
    TChartView3D &View3D() { return m_view3D; }
    const TChartView3D &View3D() const { return m_view3D; }

    // Where the bar of point `valueIndex` of series `seriesIndex` is drawn, in the chart's
    // coordinates; empty when it is not drawn (no such point, or a height of 0). Callable by
    // name, as DumpSeries.
    Q_INVOKABLE QRect PointRect(int seriesIndex, int valueIndex) const;

    // The labels under the bars, one per category, as laid out: the text shown (a shortened one
    // ends in "…", a wrapped one holds a line break) and where, in the chart's coordinates; a
    // label left out for want of room has an empty rectangle.
    struct TCategoryLabel {
        QString text;
        QRect rect;
    };
    std::vector<TCategoryLabel> CategoryLabels() const;

    // A text across the plot (what the bars are not), empty for none; the bars stay clickable.
    void setOverlayText(const QString &text);
    QString OverlayText() const;

    // The series and their points as JSON: [{"title":..,"points":[{"label":..,"value":..}]}].
    // Callable by name (QMetaObject::invokeMethod) from code that does not link the chart.
    Q_INVOKABLE QString DumpSeries() const;

signals:
    void ClickSeries(TChart *sender, TBarSeries *series, int valueIndex, Qt::MouseButton button,
                     Qt::KeyboardModifiers shift, int x, int y);
    void ClickLegend(TChart *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                     int y);

protected:
    void changeEvent(QEvent *event) override;

private:
    friend class TBarSeries;
    friend class TChartLegend;
    void rebuild();
    void refreshLegend();
    void placeLegend();
    void placeCategoryLabels();
    void placeOverlay();
    void standMarksUprightWhenTheyDoNotFit(double slot);
    void reserveLabelBand(double band);
    void forgetSeries(TBarSeries *series);
    void barClicked(int set, int index);
    void legendClicked(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);

    std::vector<TBarSeries *> m_series;  // Not owned, except those whose parent is the chart.
    QChart *m_chart;                     // Owned by m_view.
    QBarCategoryAxis *m_categoryAxis;    // Owned by m_chart.
    QValueAxis *m_valueAxis;             // Owned by m_chart.
    TChartView *m_view;                  // Owned: child widget.
    TChartLegend *m_legend;              // Owned: child widget.
    QLabel *m_overlay = nullptr;         // Owned: child of m_view, made when first needed.
    std::vector<TCategoryLabelItem *> m_labels;  // Owned by m_chart (graphics children).
    std::unique_ptr<TQtChartsPlot> m_plot;
    QColor m_color = Qt::white;
    QColor m_backWall = Qt::white;
    QColor m_leftWall = Qt::white;
    TChartView3D m_view3D;
    int m_updateDepth = 0;
    bool m_rebuildPending = false;
};

// BeginUpdate for a scope, EndUpdate on every path out.
class TChartUpdateGuard {
public:
    explicit TChartUpdateGuard(TChart *chart) : m_chart(chart) { m_chart->BeginUpdate(); }
    ~TChartUpdateGuard();
    TChartUpdateGuard(const TChartUpdateGuard &) = delete;
    TChartUpdateGuard &operator=(const TChartUpdateGuard &) = delete;

private:
    TChart *m_chart;  // Not owned.
};
