/*
 * Draws the legend as a boxed column of rows and reports clicks on it. relayout measures the row
 * height and the widest text and value, and sizeHint, boxRect, EntryRect, painting and the hit
 * test all work from those numbers, so what is drawn and what is hit agree. Changes of style,
 * shown values or alignment are stored here and then handed to the chart, which supplies the
 * entries and places the widget.
 */
#include "platform/chart/ChartLegend.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "platform/chart/Chart.h"

namespace {
constexpr int kOuterMargin = 6;  // between the legend box and the widget's edges
constexpr int kPadding = 5;      // inside the box
constexpr int kMarkerWidth = 14;
constexpr int kMarkerHeight = 10;
constexpr int kGap = 6;
constexpr int kValueGap = 14;
}  // namespace

TChartLegend::TChartLegend(TChart *chart) : QWidget(chart), m_chart(chart) {
    setObjectName(QStringLiteral("Legend"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    relayout();
}

TChartLegend::~TChartLegend() = default;

void TChartLegend::setLegendStyle(TLegendStyle style) {
    if (m_style == style)
        return;
    // Painting does not read the style; it takes effect through the chart's refreshLegend.
    m_style = style;
    m_chart->refreshLegend();
}

void TChartLegend::setValuesShown(bool shown) {
    if (m_valuesShown == shown)
        return;
    m_valuesShown = shown;
    m_chart->refreshLegend();
}

void TChartLegend::setAlignment(TLegendAlignment alignment) {
    if (m_alignment == alignment)
        return;
    m_alignment = alignment;
    m_chart->placeLegend();
}

void TChartLegend::setTopPos(int pixels) {
    m_topPos = std::max(0, pixels);
    update();
}

const TLegendEntry &TChartLegend::Entry(int index) const {
    // A bad index throws std::out_of_range here, a negative one too since the cast makes it huge,
    // while EntryRect answers with an empty rectangle.
    return m_entries.at(static_cast<std::size_t>(index));
}

void TChartLegend::setEntries(std::vector<TLegendEntry> entries) {
    m_entries = std::move(entries);
    relayout();
}

void TChartLegend::relayout() {
    const QFontMetrics metrics(font());
    m_rowHeight = std::max(metrics.height(), kMarkerHeight) + 4;
    // Both widths start from 0 so that the columns can shrink when a long entry goes away.
    m_textWidth = 0;
    m_valueWidth = 0;
    for (const TLegendEntry &entry : m_entries) {
        m_textWidth = std::max(m_textWidth, metrics.horizontalAdvance(entry.text));
        m_valueWidth = std::max(m_valueWidth, metrics.horizontalAdvance(entry.value));
    }
    // updateGeometry makes the surrounding layout ask for sizeHint again; update repaints even
    // when the size came out the same.
    updateGeometry();
    update();
}

QSize TChartLegend::sizeHint() const {
    // An empty legend asks for no room, so the plot can use it.
    if (m_entries.empty())
        return {0, 0};
    const QRect box = boxRect();
    return {box.width() + 2 * kOuterMargin, m_topPos + box.height() + kOuterMargin};
}

QRect TChartLegend::boxRect() const {
    if (m_entries.empty())
        return {};
    int width = kPadding + kMarkerWidth + kGap + m_textWidth + kPadding;
    // The value column and its gap exist only when some entry has a value. A text width of 60
    // gives 5 + 14 + 6 + 60 + 5 = 90 pixels, and values 30 wide make it 134.
    if (m_valueWidth > 0)
        width += kValueGap + m_valueWidth;
    const int height = 2 * kPadding + EntryCount() * m_rowHeight;
    return {kOuterMargin, m_topPos, width, height};
}

QRect TChartLegend::EntryRect(int index) const {
    if (index < 0 || index >= EntryCount())
        return {};
    const QRect box = boxRect();
    // Rows follow each other without gaps and are one pixel narrower on each side, which leaves
    // out the frame.
    return {box.left() + 1, box.top() + kPadding + index * m_rowHeight, box.width() - 2,
            m_rowHeight};
}

int TChartLegend::Clicked(int x, int y) const {
    if (isHidden())
        return -1;
    // The caller's point is in the chart's coordinates and the rows are in the legend's. A point
    // on the padding hits no row and gives -1.
    const QPoint local = mapFrom(m_chart, QPoint(x, y));
    for (int i = 0; i < EntryCount(); ++i) {
        if (EntryRect(i).contains(local))
            return i;
    }
    return -1;
}

void TChartLegend::paintEvent(QPaintEvent *) {
    if (m_entries.empty())
        return;
    QPainter painter(this);
    const QRect box = boxRect();
    painter.setPen(QColor(0x99, 0x99, 0x99));
    painter.setBrush(Qt::white);
    // A one-pixel outline is drawn one pixel past the given width and height, so the rectangle is
    // shrunk to stay inside the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));

    const int markerLeft = box.left() + kPadding;
    const int textLeft = markerLeft + kMarkerWidth + kGap;
    const int valueRight = box.right() - kPadding;
    for (int i = 0; i < EntryCount(); ++i) {
        const TLegendEntry &entry = m_entries[static_cast<std::size_t>(i)];
        const QRect row = EntryRect(i);
        const QRect marker(markerLeft, row.center().y() - kMarkerHeight / 2, kMarkerWidth,
                           kMarkerHeight);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        painter.setBrush(entry.color);
        painter.drawRect(marker);
        painter.setPen(Qt::black);
        painter.drawText(QRect(textLeft, row.top(), m_textWidth, row.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, entry.text);
        if (!entry.value.isEmpty()) {
            painter.drawText(
                QRect(valueRight - m_valueWidth, row.top(), m_valueWidth, row.height()),
                Qt::AlignRight | Qt::AlignVCenter, entry.value);
        }
    }
}

void TChartLegend::mousePressEvent(QMouseEvent *event) {
    m_pressed = event->button();
    // Accepting the press keeps it from reaching the chart behind the legend.
    event->accept();
}

void TChartLegend::mouseReleaseEvent(QMouseEvent *event) {
    // The release must be of the button last pressed and inside the widget, so dragging out
    // cancels the click. The whole widget counts, not just the rows; the receiver finds the entry
    // from the position.
    const bool click = m_pressed == event->button() && rect().contains(event->position().toPoint());
    // Cleared before the signal, so a receiver that runs a nested event loop leaves no press
    // pending.
    m_pressed = Qt::NoButton;
    if (click)
        emit clickedAt(event->button(), event->modifiers(), event->position().toPoint());
    event->accept();
}

void TChartLegend::changeEvent(QEvent *event) {
    // The measured widths belong to the old font.
    if (event->type() == QEvent::FontChange)
        relayout();
    QWidget::changeEvent(event);
}
