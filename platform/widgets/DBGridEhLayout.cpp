/*
 * Works out where columns, titles and rows lie in the viewport and keeps the scroll position in
 * step with them. layout() caches the geometry in m_layout, and hit tests, cell rectangles, row
 * counts and scroll ranges are computed from it. Vertical scrolling is held in m_topRecNo, the
 * 1-based record of the first data row, which clampTop() bounds before updateScrollBars() hands it
 * to the scroll bar. Geometry is in viewport coordinates, while MouseCoord() takes and CellRect()
 * returns widget coordinates.
 */
#include <QFontMetrics>
#include <QScrollBar>
#include <algorithm>
#include <climits>

#include "platform/widgets/DBGridEhPrivate.h"

namespace {

constexpr int kIndicatorWidth = 12;

}  // namespace

// A shown indicator takes grid column 0, so data column 2 is grid column 3 with it and 2 without
// it.
int TDBGridEh::indicatorOffset() const {
    return m_options.Contains(dgIndicator) ? 1 : 0;
}

int TDBGridEh::indicatorWidth() const {
    return m_options.Contains(dgIndicator) ? kIndicatorWidth : 0;
}

int TDBGridEh::RowHeight() const {
    return QFontMetrics(font()).height() * m_rowLines + 4;
}

int TDBGridEh::TitleHeight() const {
    if (!m_options.Contains(dgTitles))
        return 0;
    return QFontMetrics(TitleFont()).height() + 6;
}

QPoint TDBGridEh::toViewport(QPoint widgetPoint) const {
    return widgetPoint - viewport()->pos();
}

QPoint TDBGridEh::toWidget(QPoint viewportPoint) const {
    return viewportPoint + viewport()->pos();
}

// The reference points to the one shared Layout, so a later call may rewrite what an earlier
// caller still holds.
const TDBGridEh::Layout &TDBGridEh::layout() const {
    Layout &geometry = *m_layout;
    const int hOffset = horizontalScrollBar()->value();
    const QSize size = viewport()->size();
    // Only the scroll offset and viewport size are compared. A change of font, options or columns
    // takes effect here once m_layoutDirty is set.
    if (!m_layoutDirty && geometry.hOffset == hOffset && geometry.viewportWidth == size.width() &&
        geometry.viewportHeight == size.height())
        return geometry;

    const int count = m_columns.Count();
    geometry.left.assign(count, 0);
    geometry.width.assign(count, 0);
    geometry.indicatorWidth = indicatorWidth();
    geometry.frozenCount = std::min(m_frozenCols, count);
    geometry.titleHeight = TitleHeight();
    // Kept at 1 or more because the row methods divide by it.
    geometry.rowHeight = std::max(RowHeight(), 1);
    geometry.viewportWidth = size.width();
    geometry.viewportHeight = size.height();
    geometry.hOffset = hOffset;

    for (int i = 0; i < count; ++i) {
        const TColumnEh *column = m_columns.Items(i);
        // A hidden column keeps its index and gets width 0, so the vectors stay parallel to
        // m_columns.
        geometry.width[i] = column->Visible() ? column->Width() : 0;
    }
    if (m_autoFitColWidths) {
        // Columns that allow it share what the others leave of the client width.
        int fixed = 0;
        int fitting = 0;
        for (int i = 0; i < count; ++i) {
            (m_columns.Items(i)->AutoFitColWidth() ? fitting : fixed) += geometry.width[i];
        }
        const int available = size.width() - geometry.indicatorWidth - fixed;
        // A positive sum protects the division below. With no space left, the fitting columns keep
        // their own widths.
        if (fitting > 0 && available > 0) {
            int given = 0;
            int last = -1;
            for (int i = 0; i < count; ++i) {
                const TColumnEh *column = m_columns.Items(i);
                if (!column->AutoFitColWidth() || geometry.width[i] == 0)
                    continue;
                // Space is shared in proportion: widths 100 and 50 with 300 available become 200
                // and 100. The product is formed in 64 bits because it can exceed an int.
                int width = static_cast<int>(static_cast<long long>(geometry.width[i]) * available /
                                             fitting);
                // A limit of 0 or less means no limit. The maximum is applied last, so it wins
                // over a larger minimum.
                if (column->MinWidth() > 0)
                    width = std::max(width, column->MinWidth());
                if (column->MaxWidth() > 0)
                    width = std::min(width, column->MaxWidth());
                geometry.width[i] = std::max(width, 1);
                given += geometry.width[i];
                last = i;
            }
            // Three equal columns sharing 100 pixels get 33 each, and the last becomes 34. If
            // minimum widths push the sum past the space, nothing is taken back.
            if (last >= 0 && given < available)  // rounding remainder
                geometry.width[last] += available - given;
        }
    }

    // Frozen columns ignore the scroll offset and end at fixedRight. Scrolling ones start there
    // minus the offset, so with fixedRight 112 and offset 30 the first lies at 82, partly under
    // the frozen area.
    int x = geometry.indicatorWidth;
    for (int i = 0; i < geometry.frozenCount; ++i) {
        geometry.left[i] = x;
        x += geometry.width[i];
    }
    geometry.fixedRight = x;
    int scroll = 0;
    for (int i = geometry.frozenCount; i < count; ++i) {
        geometry.left[i] = geometry.fixedRight + scroll - hOffset;
        scroll += geometry.width[i];
    }
    geometry.scrollWidth = scroll;
    m_layoutDirty = false;
    return geometry;
}

std::int64_t TDBGridEh::recordCount() const {
    TDataSet *dataSet = ActiveDataSet();
    return dataSet ? dataSet->RecordCount() : 0;
}

// Counts rows that fit completely: 95 pixels of 20-pixel rows give 4, while VisibleRowCount() also
// counts the cut one and gives 5.
int TDBGridEh::fullRowCount() const {
    const Layout &geometry = layout();
    const int height = geometry.viewportHeight - geometry.titleHeight;
    return std::max(height / geometry.rowHeight, 0);
}

int TDBGridEh::VisibleRowCount() const {
    const Layout &geometry = layout();
    const int height = geometry.viewportHeight - geometry.titleHeight;
    if (height <= 0)
        return 0;
    const std::int64_t rows = (height + geometry.rowHeight - 1) / geometry.rowHeight;
    // Records left from the top one on: 10 records with record 8 on top leave 3 rows to show.
    const std::int64_t shown = recordCount() - m_topRecNo + 1;
    return static_cast<int>(std::clamp<std::int64_t>(std::min(rows, shown), 0, INT_MAX));
}

void TDBGridEh::clampTop() {
    const std::int64_t count = recordCount();
    // The last page stays full: 100 records and 10 full rows allow a top of at most 91. With fewer
    // records than rows the top is 1.
    const std::int64_t full = std::max(fullRowCount(), 1);
    m_topRecNo =
        std::clamp<std::int64_t>(m_topRecNo, 1, std::max<std::int64_t>(count - full + 1, 1));
}

// Scrolls no further than needed: with top 1 and 10 full rows, current record 15 moves the top to
// 6.
void TDBGridEh::ensureCurrentVisible() {
    TDataSet *dataSet = ActiveDataSet();
    if (dataSet && !dataSet->IsEmpty()) {
        const std::int64_t current = dataSet->RecNo();
        const std::int64_t full = std::max(fullRowCount(), 1);
        if (current > 0 && current < m_topRecNo)
            m_topRecNo = current;
        else if (current >= m_topRecNo + full)
            m_topRecNo = current - full + 1;
    }
    clampTop();
    updateScrollBars();
}

// The requested top is a wish: it is moved again if the current record would fall outside the full
// rows.
void TDBGridEh::setTopRecNo(std::int64_t recNo) {
    m_topRecNo = recNo;
    ensureCurrentVisible();
    viewport()->update();
}

void TDBGridEh::updateScrollBars() {
    if (m_updatingScrollBars)
        return;
    // Changing a range or value can call scrollContentsBy(), which would read a half-updated
    // position back into m_topRecNo. The flag makes it return at once.
    m_updatingScrollBars = true;
    const std::int64_t count = recordCount();
    const int full = std::max(fullRowCount(), 1);
    QScrollBar *vertical = verticalScrollBar();
    // The bar counts from 0 and m_topRecNo from 1, so this maximum matches the one in clampTop().
    const std::int64_t maxTop = std::max<std::int64_t>(count - full, 0);
    vertical->setRange(0, static_cast<int>(std::min<std::int64_t>(maxTop, INT_MAX)));
    vertical->setPageStep(full);
    vertical->setValue(static_cast<int>(std::min<std::int64_t>(m_topRecNo - 1, INT_MAX)));

    // Fetched after the vertical range is set, since a bar that appears or vanishes changes the
    // viewport width.
    const Layout &geometry = layout();
    const int page = std::max(geometry.viewportWidth - geometry.fixedRight, 0);
    QScrollBar *horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(geometry.scrollWidth - page, 0));
    horizontal->setPageStep(std::max(page, 1));
    m_updatingScrollBars = false;
}

void TDBGridEh::scrollContentsBy(int, int) {
    if (m_updatingScrollBars)
        return;
    // The deltas are not needed: the vertical bar holds the position, and layout() notices a
    // changed horizontal offset itself.
    m_topRecNo = static_cast<std::int64_t>(verticalScrollBar()->value()) + 1;
    clampTop();
    viewport()->update();
}

void TDBGridEh::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    m_layoutDirty = true;
    // A taller viewport holds more full rows, which lowers the largest allowed top.
    clampTop();
    updateScrollBars();
}

// Both axes must hit something. A point beside the last column or below the last record gives the
// default coordinate.
TGridCoord TDBGridEh::MouseCoord(int x, int y) const {
    const QPoint point = toViewport(QPoint(x, y));
    const Layout &geometry = layout();
    if (point.x() < 0 || point.y() < 0 || point.x() >= geometry.viewportWidth ||
        point.y() >= geometry.viewportHeight)
        return {};
    TGridCoord cell;
    if (point.x() < geometry.indicatorWidth) {
        cell.X = 0;
    } else {
        const int count = m_columns.Count();
        // Left of fixedRight only frozen columns are searched, because a scrolled column may lie
        // hidden beneath them.
        const bool inFrozen = point.x() < geometry.fixedRight;
        const int from = inFrozen ? 0 : geometry.frozenCount;
        const int to = inFrozen ? geometry.frozenCount : count;
        for (int i = from; i < to; ++i) {
            if (geometry.width[i] > 0 && point.x() >= geometry.left[i] &&
                point.x() < geometry.left[i] + geometry.width[i]) {
                cell.X = i + indicatorOffset();
                break;
            }
        }
    }
    const int titleRows = m_options.Contains(dgTitles) ? 1 : 0;
    if (point.y() < geometry.titleHeight) {
        cell.Y = 0;
    } else {
        const int row = (point.y() - geometry.titleHeight) / geometry.rowHeight;
        if (m_topRecNo + row <= recordCount())
            cell.Y = row + titleRows;
    }
    if (cell.X < 0 || cell.Y < 0)
        return {};
    return cell;
}

// The whole rectangle is returned even if just a part of it is in view. Outside the viewport or
// the valid columns the result is a null rectangle.
QRect TDBGridEh::CellRect(int gridCol, int gridRow) const {
    const Layout &geometry = layout();
    const int titleRows = m_options.Contains(dgTitles) ? 1 : 0;
    int left = 0;
    int width = 0;
    if (gridCol < indicatorOffset()) {
        if (gridCol < 0)
            return {};
        width = geometry.indicatorWidth;
    } else {
        const int index = gridCol - indicatorOffset();
        if (index >= m_columns.Count())
            return {};
        left = geometry.left[index];
        width = geometry.width[index];
    }
    int top = 0;
    int height = 0;
    if (gridRow < titleRows) {
        if (gridRow < 0)
            return {};
        height = geometry.titleHeight;
    } else {
        top = geometry.titleHeight + (gridRow - titleRows) * geometry.rowHeight;
        height = geometry.rowHeight;
    }
    const QRect rect(toWidget(QPoint(left, top)), QSize(width, height));
    const QRect visible(viewport()->pos(), viewport()->size());
    return rect.intersects(visible) ? rect : QRect();
}

// With titles shown and record 50 on top, grid row 3 is record 52. Title rows, rows below the
// viewport and rows past the last record give -1.
std::int64_t TDBGridEh::RowRecNo(int gridRow) const {
    const int row = gridRow - (m_options.Contains(dgTitles) ? 1 : 0);
    if (row < 0)
        return -1;
    const Layout &geometry = layout();
    if (geometry.titleHeight + row * geometry.rowHeight >= geometry.viewportHeight)
        return -1;
    const std::int64_t recNo = m_topRecNo + row;
    return recNo <= recordCount() ? recNo : -1;
}
