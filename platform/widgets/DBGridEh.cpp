/*
 * Holds the grid's settings and current column, and reacts to notices from the data link and the
 * column list. Most setters store a value and call columnsChanged, which schedules a repaint and,
 * when geometry is affected, first marks the cached layout stale and updates the scroll bars. Data
 * notices go through the link methods, which differ in whether they reset the top row, bring the
 * current record into view or announce the current cell.
 */
#include "platform/widgets/DBGridEh.h"

#include <QScrollBar>
#include <algorithm>

#include "platform/widgets/DBGridEhAccessible.h"
#include "platform/widgets/DBGridEhPrivate.h"

std::int64_t TDBGridSumListEh::RecNo() const {
    if (m_grid->m_paintingRecNo > 0)
        return m_grid->m_paintingRecNo;
    TDataSet *dataSet = m_grid->ActiveDataSet();
    if (!dataSet || dataSet->IsEmpty())
        return -1;
    return dataSet->RecNo();
}

TDBGridEh::TDBGridEh(QWidget *parent)
    : QAbstractScrollArea(parent),
      m_columns(this),
      m_columnDefValues(this),
      m_sumList(this),
      m_link(std::make_unique<Link>(this)),
      m_popup(std::make_unique<PopupHolder>()),
      m_layout(std::make_unique<Layout>()),
      m_paint(std::make_unique<PaintCache>()) {
    ensureGridAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events would arrive only while a button is held.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before a paint, so painting has to cover every pixel of the
    // area it is given.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_color = palette().color(QPalette::Base);
    m_fixedColor = palette().color(QPalette::Button);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
    setFrameShape(QFrame::StyledPanel);
    updateScrollBars();
}

TDBGridEh::~TDBGridEh() {
    // The link's own destructor leaves every source still alive; the source itself may be gone
    // already (a frame's members die before its child widgets), so it is not touched here.
    TPopupMenu::attach(this, nullptr);
}

void TDBGridEh::setDataSource(TDataSource *source) {
    if (source == m_dataSource)
        return;
    // The link leaves the old source first; otherwise that source would go on notifying this grid.
    if (m_dataSource)
        m_dataSource->removeLink(m_link.get());
    m_dataSource = source;
    if (m_dataSource)
        m_dataSource->addLink(m_link.get());
    linkActiveChanged();
}

TDataSet *TDBGridEh::DataSet() const {
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

TDataSet *TDBGridEh::ActiveDataSet() const {
    TDataSet *dataSet = DataSet();
    return dataSet && dataSet->Active() ? dataSet : nullptr;
}

void TDBGridEh::setOptions(TGridOptions options) {
    if (options == m_options)
        return;
    m_options = options;
    columnsChanged(true);
}

void TDBGridEh::setOptionsEh(TDBGridEhOptions options) {
    if (options == m_optionsEh)
        return;
    m_optionsEh = options;
    columnsChanged(false);
}

void TDBGridEh::setFlat(bool flat) {
    m_flat = flat;
    columnsChanged(false);
}

void TDBGridEh::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
}

void TDBGridEh::setCtl3D(bool on) {
    m_ctl3D = on;
    setFrameShape(on ? QFrame::StyledPanel : QFrame::Box);
    setFrameShadow(on ? QFrame::Sunken : QFrame::Plain);
    setLineWidth(1);
    // The frame style can change the space left for cells, so the layout is redone.
    columnsChanged(true);
}

void TDBGridEh::setFrozenCols(int count) {
    // Clamped before the comparison, so -3 on a grid with no frozen columns changes nothing.
    count = std::max(count, 0);
    if (count == m_frozenCols)
        return;
    m_frozenCols = count;
    columnsChanged(true);
}

void TDBGridEh::setAutoFitColWidths(bool on) {
    if (on == m_autoFitColWidths)
        return;
    m_autoFitColWidths = on;
    columnsChanged(true);
}

void TDBGridEh::setRowLines(int lines) {
    lines = std::max(lines, 1);
    if (lines == m_rowLines)
        return;
    m_rowLines = lines;
    columnsChanged(true);
}

void TDBGridEh::setColor(const QColor &color) {
    m_color = color;
    columnsChanged(false);
}

void TDBGridEh::setFixedColor(const QColor &color) {
    m_fixedColor = color;
    columnsChanged(false);
}

QFont TDBGridEh::TitleFont() const {
    // Until a title font is set, the widget font is read at each call, so titles follow later
    // changes to it.
    return m_titleFont ? *m_titleFont : font();
}

void TDBGridEh::setTitleFont(const QFont &titleFont) {
    m_titleFont = titleFont;
    columnsChanged(true);
}

TPopupMenu *TDBGridEh::PopupMenu() const {
    return m_popup->menu;
}

void TDBGridEh::setPopupMenu(TPopupMenu *menu) {
    m_popup->menu = menu;
    TPopupMenu::attach(this, menu);
}

int TDBGridEh::SelectedIndex() const {
    if (m_columns.Count() == 0)
        return -1;
    // The stored index may lie past the end after a removal: if the last of three columns was
    // current, 2 stays stored and 1 is returned.
    return std::clamp(m_selectedIndex, 0, m_columns.Count() - 1);
}

void TDBGridEh::setSelectedIndex(int index) {
    if (m_columns.Count() == 0)
        return;
    index = std::clamp(index, 0, m_columns.Count() - 1);
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    // Bring the column into view when it scrolls.
    const Layout &geometry = layout();
    // Frozen columns do not scroll and need no adjustment. For the others, the position on screen
    // is turned into one in scroll bar units: left 50, offset 200 and fixed part 100 give 150, so
    // a bar at 200 goes back to 150. A column wider than the page is aligned by its left edge,
    // since min prefers that to showing the right one.
    if (index >= geometry.frozenCount) {
        const int left = geometry.left[index] + geometry.hOffset - geometry.fixedRight;
        const int right = left + geometry.width[index];
        const int page = geometry.viewportWidth - geometry.fixedRight;
        QScrollBar *bar = horizontalScrollBar();
        if (left < bar->value())
            bar->setValue(left);
        else if (right > bar->value() + page)
            bar->setValue(std::min(left, right - page));
    }
    viewport()->update();
    announceCurrentCell(this);
}

TColumnEh *TDBGridEh::CurrentColumn() const {
    return m_columns.Items(SelectedIndex());
}

TField *TDBGridEh::SelectedField() const {
    TColumnEh *column = CurrentColumn();
    return column ? column->Field() : nullptr;
}

void TDBGridEh::Invalidate() {
    viewport()->update();
}

// ---- data link

void TDBGridEh::linkActiveChanged() {
    // A scroll position from the previous source or open state means nothing for the new one, so
    // the view starts again at record 1 before the current record is brought into view.
    m_topRecNo = 1;
    m_layoutDirty = true;
    ensureCurrentVisible();
    viewport()->update();
}

void TDBGridEh::linkDataSetChanged() {
    ensureCurrentVisible();
    viewport()->update();
}

void TDBGridEh::linkScrolled() {
    ensureCurrentVisible();
    viewport()->update();
    // Announced here and in setSelectedIndex, because the current cell changes with either the
    // record or the column.
    announceCurrentCell(this);
}

// Only the shown values are renewed; the top row stays where it is.
void TDBGridEh::linkRecordChanged() {
    viewport()->update();
}

// ---- column notifications

void TDBGridEh::columnsChanged(bool layoutChanged) {
    if (layoutChanged) {
        // Marked before the scroll bars are updated, so that they are not worked out from the old
        // layout.
        m_layoutDirty = true;
        updateScrollBars();
    }
    viewport()->update();
}

void TDBGridEh::columnRemoved(TColumnEh *column) {
    // Indexes shift: a press or drag in progress is dropped.
    m_pressedTitle = -1;
    m_resizingColumn = -1;
    // Runs while the column is still in the list, so both indexes refer to the old order: with 3
    // current, removing 1 makes it 2. When the current column itself goes, the index stays and the
    // next column takes its place, or SelectedIndex clamps to the new last one.
    TColumnEh *current = CurrentColumn();
    if (current && current != column && current->Index() > column->Index())
        --m_selectedIndex;  // the current column stays current
}
