/*
 * Keeps the chart's bars as one flat list, m_bars, with one index into it, m_focusedBar, from
 * which key handling, the focus mark, accessibility events and simulated clicks all work. listBars
 * has to run again after the series change, because focusedSeries and focusedValue look the index
 * up in that list. A key press moves the index, focusedBarChanged repaints the plot and announces
 * the bar, and the view's foreground drawing then asks focusMarkInScene for the rectangle to
 * outline.
 */
#include "platform/chart/Chart.h"

#include <QAbstractBarSeries>
#include <QAccessible>
#include <QChart>
#include <QKeyEvent>
#include <QLocale>
#include <algorithm>

#include "platform/chart/ChartView.h"
#include "platform/chart/QtChartsMapping.h"

// The chart's keyboard focus, its focus mark and what assistive technology asks of it.

namespace {

constexpr int kFlatMark = 3;  // height of the focus mark of a bar of height 0

}  // namespace

// Lists the bars category by category, so bars of one category are neighbours, which Up and Down
// in moveFocus rely on. Two series of 3 and 2 points give {series, value} pairs {0,0}, {1,0},
// {0,1}, {1,1}, {0,2}; the shorter series is skipped in the last category.
void TChart::listBars() {
    // Copied before the list is cleared, because the index means nothing in the rebuilt list. The
    // pair {-1, -1} matches no bar, so an unfocused chart finds -1 again below.
    const TBarRef before =
        m_focusedBar >= 0 ? m_bars[static_cast<std::size_t>(m_focusedBar)] : TBarRef{-1, -1};
    m_bars.clear();
    int categories = 0;
    for (const TBarSeries *series : m_series)
        categories = std::max(categories, series->Count());
    for (int c = 0; c < categories; ++c) {
        for (int s = 0; s < SeriesCount(); ++s) {
            if (c < m_series[static_cast<std::size_t>(s)]->Count())
                m_bars.push_back({s, c});
        }
    }
    // The mark stays on the same bar when it is still there (a reload), else on the first.
    m_focusedBar = barIndexOf(before.series, before.value);
    // Without the widget focus the index stays -1, and focusInEvent picks the first bar later.
    if (m_focusedBar < 0 && hasFocus() && !m_bars.empty())
        m_focusedBar = 0;
    m_view->viewport()->update();
}

int TChart::barIndexOf(int seriesIndex, int valueIndex) const {
    const auto found = std::find_if(m_bars.begin(), m_bars.end(), [&](const TBarRef &bar) {
        return bar.series == seriesIndex && bar.value == valueIndex;
    });
    return found == m_bars.end() ? -1 : static_cast<int>(found - m_bars.begin());
}

int TChart::focusedSeries() const {
    return m_focusedBar >= 0 ? m_bars[static_cast<std::size_t>(m_focusedBar)].series : -1;
}

int TChart::focusedValue() const {
    return m_focusedBar >= 0 ? m_bars[static_cast<std::size_t>(m_focusedBar)].value : -1;
}

// An index of -1 clears the focused bar. Out-of-range and unchanged indexes are ignored, so the
// same bar is not announced twice.
void TChart::setFocusedBarIndex(int index) {
    if (index < -1 || index >= static_cast<int>(m_bars.size()) || index == m_focusedBar)
        return;
    m_focusedBar = index;
    focusedBarChanged();
}

void TChart::focusedBarChanged() {
    m_view->viewport()->update();
    // The child number is the bar's index in m_bars, which works because the accessible children
    // start with the bars in this same order. A change made while the focus is elsewhere is only
    // painted, so a screen reader is not pulled to the chart.
    if (m_focusedBar >= 0 && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(m_focusedBar);
        QAccessible::updateAccessibility(&event);
    }
}

void TChart::moveFocus(int key) {
    const int count = static_cast<int>(m_bars.size());
    if (count == 0)
        return;
    // With no bar focused the move starts from bar 0: Right goes to bar 1, while Left gives 0,
    // which still differs from -1 and so focuses the first bar. Moves stop at both ends and do not
    // wrap.
    int next = std::max(m_focusedBar, 0);
    switch (key) {
        case Qt::Key_Left:
            next = std::max(next - 1, 0);
            break;
        case Qt::Key_Right:
            next = std::min(next + 1, count - 1);
            break;
        case Qt::Key_Home:
            next = 0;
            break;
        case Qt::Key_End:
            next = count - 1;
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The next or previous series of the same category, when it has a bar there.
            const int other = next + (key == Qt::Key_Down ? 1 : -1);
            // The neighbour counts only when it has the same value index. In the list {0,0},
            // {1,0}, {0,1}, Down from index 1 would reach category 1 and is refused.
            if (other >= 0 && other < count &&
                m_bars[static_cast<std::size_t>(other)].value ==
                    m_bars[static_cast<std::size_t>(next)].value)
                next = other;
            break;
        }
        default:
            break;
    }
    if (next != m_focusedBar) {
        m_focusedBar = next;
        focusedBarChanged();
    }
}

void TChart::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
            m_markShown = true;
            moveFocus(event->key());
            // moveFocus repaints only when the index changes. This repaint makes the mark appear
            // even when the key left the focus where it was, such as Home on the first bar.
            m_view->viewport()->update();
            event->accept();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // With no focused bar the key goes on to QWidget, which leaves it for the parent, so a
            // dialog's default button can still react to Enter.
            if (m_focusedBar >= 0) {
                clickBar(focusedSeries(), focusedValue());
                event->accept();
                return;
            }
            break;
        default:
            break;
    }
    QWidget::keyPressEvent(event);
}

void TChart::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    if (m_focusedBar < 0 && !m_bars.empty())
        m_focusedBar = 0;
    // A window that opens or comes back gives the focus without the user choosing the chart: the
    // mark shows once they reach it by key or click, and then stays across window changes.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_markShown = true;
    // Called even when the index is unchanged, so coming back to the chart announces its bar
    // again.
    focusedBarChanged();
}

void TChart::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    // The flag survives a switch to another window, but the mark itself is gone meanwhile because
    // focusMarkInScene also asks hasFocus.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_markShown = false;
    m_view->viewport()->update();
}

// An empty result tells the view to draw no mark. focusRect answers in the chart widget's
// coordinates while the view paints its foreground in scene coordinates, so both corners go
// through the viewport; the margin of 2 puts the outline just around the bar.
QRectF TChart::focusMarkInScene() const {
    if (!hasFocus() || !m_markShown || m_focusedBar < 0 || !m_plot->series)
        return {};
    const QRect local = focusRect(focusedSeries(), focusedValue());
    if (local.isEmpty())
        return {};
    const QPoint a = m_view->viewport()->mapFrom(this, local.topLeft());
    const QPoint b = m_view->viewport()->mapFrom(this, local.bottomRight());
    return QRectF(m_view->mapToScene(a), m_view->mapToScene(b)).normalized().adjusted(-2, -2, 2, 2);
}

// Uses the drawn bar's rectangle when it has an area. A bar of height 0 has none, so its place is
// worked out from its slot on the axis and given a thin strip that can be marked and clicked.
QRect TChart::focusRect(int seriesIndex, int valueIndex) const {
    const QRect bar = PointRect(seriesIndex, valueIndex);
    if (!bar.isEmpty())
        return bar;
    const TBarSeries *series = Series(seriesIndex);
    if (!series || valueIndex < 0 || valueIndex >= series->Count() || !m_plot->series)
        return {};
    // Follows BuildQtChartsPlot: a single series has one bar set per point, several series have
    // one set each.
    const int set = m_plot->setPerPoint ? valueIndex : seriesIndex;
    const TBarSlot slot = BarSlot(*m_plot, set, valueIndex);
    // Both slot edges are mapped at value 0, the baseline. A slot centred on 2 with width 0.7 runs
    // from 1.65 to 2.35.
    const QPointF left =
        m_chart->mapToPosition(QPointF(slot.center - slot.width / 2, 0), m_plot->series);
    const QPointF right =
        m_chart->mapToPosition(QPointF(slot.center + slot.width / 2, 0), m_plot->series);
    const QPoint a = m_view->viewport()->mapTo(this, m_view->mapFromScene(left));
    const QPoint b = m_view->viewport()->mapTo(this, m_view->mapFromScene(right));
    return QRect(QPoint(a.x(), a.y() - kFlatMark), QPoint(b.x(), b.y())).normalized();
}

void TChart::clickBar(int seriesIndex, int valueIndex) {
    TBarSeries *series = Series(seriesIndex);
    if (!series || valueIndex < 0 || valueIndex >= series->Count())
        return;
    // The focus moves before the signal goes out, so a receiver already finds the clicked bar
    // focused.
    if (const int bar = barIndexOf(seriesIndex, valueIndex); bar >= 0)
        setFocusedBarIndex(bar);
    const QPoint center = focusRect(seriesIndex, valueIndex).center();
    emit ClickSeries(this, series, valueIndex, Qt::LeftButton, Qt::NoModifier, center.x(),
                     center.y());
}

// Goes through legendClicked with the centre of the row, in the legend's coordinates as clickedAt
// reports them. Asking for the rectangle before the range check does no harm, since EntryRect
// returns an empty one for a bad index.
void TChart::clickLegendEntry(int entryIndex) {
    const QRect entry = m_legend->EntryRect(entryIndex);
    if (entryIndex < 0 || entryIndex >= m_legend->EntryCount() || !m_legend->Visible())
        return;
    legendClicked(Qt::LeftButton, Qt::NoModifier, entry.center());
}

QString TChart::barDescription(int seriesIndex, int valueIndex) const {
    const TBarSeries *series = Series(seriesIndex);
    if (!series || valueIndex < 0 || valueIndex >= series->Count())
        return {};
    // The callback runs only after both indexes are checked, so it can count on an existing point.
    if (m_barDescription)
        return m_barDescription(seriesIndex, valueIndex);
    const TChartPoint &point = series->Point(valueIndex);
    return tr("%1：%2").arg(point.label, QLocale().toString(point.value));
}

QString TChart::legendDescription(int entryIndex) const {
    // This check has to come first, because Entry throws on an index out of range.
    if (entryIndex < 0 || entryIndex >= m_legend->EntryCount())
        return {};
    if (m_legendDescription)
        return m_legendDescription(entryIndex);
    const TLegendEntry &entry = m_legend->Entry(entryIndex);
    return entry.value.isEmpty() ? entry.text : tr("%1：%2").arg(entry.text, entry.value);
}
