#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class TChart;

enum class TLegendStyle {
    lsSeries,  // one entry per series: its colour and title
    lsValues,  // one entry per point of the first series: colour, label and value
};

enum class TLegendAlignment { laLeft, laRight };

struct TLegendEntry {
    QColor color;
    QString text;
    QString value;  // empty in lsSeries
};

// The chart's legend, drawn beside the plot. Qt Charts' own legend lists bar sets, which is
// neither of the two styles, so the legend is its own widget with its own hit test.
class TChartLegend : public QWidget {
    Q_OBJECT

public:
    explicit TChartLegend(TChart *chart);
    ~TChartLegend() override;

    TLegendStyle LegendStyle() const { return m_style; }
    void setLegendStyle(TLegendStyle style);
    TLegendAlignment Alignment() const { return m_alignment; }
    void setAlignment(TLegendAlignment alignment);
    // Distance of the first entry's box from the top, in pixels.
    int TopPos() const { return m_topPos; }
    void setTopPos(int pixels);
    bool Visible() const { return !isHidden(); }
    // Whether lsValues entries show their values (on by default); sample heights show none.
    bool ValuesShown() const { return m_valuesShown; }
    void setValuesShown(bool shown);

    // The entry under (x, y) in the chart's coordinates, or -1 (also while hidden).
    int Clicked(int x, int y) const;

    int EntryCount() const { return static_cast<int>(m_entries.size()); }
    const TLegendEntry &Entry(int index) const;
    QRect EntryRect(int index) const;  // in the legend's coordinates

    // Set by the chart whenever its series change.
    void setEntries(std::vector<TLegendEntry> entries);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // A click (press and release on the legend); `pos` in the legend's coordinates.
    void clickedAt(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();
    QRect boxRect() const;

    TChart *m_chart;  // Not owned: the legend's parent.
    TLegendStyle m_style = TLegendStyle::lsSeries;
    TLegendAlignment m_alignment = TLegendAlignment::laRight;
    int m_topPos = 9;
    bool m_valuesShown = true;
    std::vector<TLegendEntry> m_entries;
    // Layout, recomputed when entries or font change, so painting allocates nothing.
    int m_rowHeight = 0;
    int m_textWidth = 0;
    int m_valueWidth = 0;
    Qt::MouseButton m_pressed = Qt::NoButton;
};
