/*
 * Paints the grid, rows before titles, and can paint a single cell off screen to learn whether its
 * text is cut. paintRows() looks up the fields once, moves the data set's active record from row
 * to row and sends cells to paintCell(), which combines column settings, selection colours and the
 * handlers' changes. The PaintCache in m_paint is shared by these steps, and its fieldsResolved
 * flag marks the time when its fields may be used. Guards reset that flag and m_paintingRecNo on
 * exit. Scrolling cells must be drawn before the frozen cells and indicator that cover them.
 */
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <optional>

#include "platform/widgets/ButtonControlPaint.h"
#include "platform/widgets/CellText.h"
#include "platform/widgets/DBGridEhPrivate.h"
#include "platform/widgets/EventGuard.h"

namespace {

// The pens are copies: two lookups in the small pen cache may hand back the same slot.
void drawRaisedEdge(QPainter &painter, const QRect &rect, QPen light, QPen dark) {
    // A smaller rectangle has no separate light and dark sides.
    if (rect.width() < 2 || rect.height() < 2)
        return;
    const QLine lit[2] = {QLine(rect.topLeft(), rect.topRight()),
                          QLine(rect.topLeft(), rect.bottomLeft())};
    const QLine shaded[2] = {QLine(rect.bottomLeft(), rect.bottomRight()),
                             QLine(rect.topRight(), rect.bottomRight())};
    // Both pairs of lines touch the top right and bottom left corners. The dark pair comes second
    // and owns them.
    painter.setPen(light);
    painter.drawLines(lit, 2);
    painter.setPen(dark);
    painter.drawLines(shaded, 2);
}

}  // namespace

// On a miss the slots are overwritten in turn, so a returned reference may show another colour
// after a later call. Use it at once or copy it.
const QPen &TDBGridEh::PaintCache::penFor(const QColor &color) {
    for (const QPen &pen : pens) {
        if (pen.color() == color && pen.style() == Qt::SolidLine)
            return pen;
    }
    QPen &slot = pens[nextPen];
    nextPen = (nextPen + 1) % kSlots;
    slot = QPen(color);
    return slot;
}

const QBrush &TDBGridEh::PaintCache::brushFor(const QColor &color) {
    for (const QBrush &brush : brushes) {
        // A default brush is black but has no pattern. Without the style test, a request for black
        // could match an unused slot and fill nothing.
        if (brush.style() == Qt::SolidPattern && brush.color() == color)
            return brush;
    }
    QBrush &slot = brushes[nextBrush];
    nextBrush = (nextBrush + 1) % kSlots;
    slot = QBrush(color);
    return slot;
}

void TDBGridEh::paintEvent(QPaintEvent *event) {
    GuardEvent([&] {
        QPainter painter(viewport());
        // The event's rectangle travels down as the clip by which rows and columns outside it are
        // skipped.
        PaintGrid(painter, event->rect());
    });
}

// The known flag tells a column whose stored field is null from one that has no stored field, so
// callers must check it before the result.
TField *TDBGridEh::paintingField(const TColumnEh &column, bool &known) const {
    const PaintCache &cache = *m_paint;
    const auto index = static_cast<std::size_t>(column.Index());
    // A negative index turns into a huge unsigned one and fails the size test. The address
    // comparison rejects a column that is not the one this grid holds at that index.
    known = cache.fieldsResolved && index < cache.fields.size() &&
            m_columns.Items(column.Index()) == &column;
    return known ? cache.fields[index] : nullptr;
}

// During a paint each name is looked up once and its result kept, null included. Outside a paint
// nothing is kept, so the data set is asked each time.
TField *TDBGridEh::FindDataField(std::string_view name) const {
    TDataSet *dataSet = ActiveDataSet();
    if (!dataSet)
        return nullptr;
    PaintCache &cache = *m_paint;
    if (!cache.fieldsResolved)
        return dataSet->FindField(name);
    for (const auto &[known, field] : cache.named) {
        if (known == name)
            return field;
    }
    TField *field = dataSet->FindField(name);
    cache.named.emplace_back(std::string(name), field);
    return field;
}

// Selection spreads over the current row with row select or row highlight, while focus belongs to
// one cell and needs the widget to have it.
TGridDrawState TDBGridEh::cellState(bool currentRow, bool currentCol) const {
    TGridDrawState state;
    if (currentRow &&
        (currentCol || m_options.Contains(dgRowSelect) || m_optionsEh.Contains(dghRowHighlight)))
        state.Include(gdSelected);
    if (currentRow && currentCol && hasFocus())
        state.Include(gdFocused);
    return state;
}

// Compares before setting, so a run of cells with equal looks causes no painter state changes. It
// can be called again after any drawing that altered the pen or brush.
void TDBGridEh::setPainterState(QPainter &painter, const TFont &font, const QColor &background) {
    if (!(painter.font() == font.Font))
        painter.setFont(font.Font);
    if (painter.pen().color() != font.Color || painter.pen().style() != Qt::SolidLine ||
        painter.pen().widthF() > 1)
        painter.setPen(m_paint->penFor(font.Color));
    if (painter.brush().style() != Qt::SolidPattern || painter.brush().color() != background)
        painter.setBrush(m_paint->brushFor(background));
}

void TDBGridEh::PaintGrid(QPainter &painter, const QRect &rect) {
    // This fill is what stays visible to the right of the last column and below the last record.
    painter.fillRect(rect, m_color);
    paintRows(painter, rect);
    paintTitles(painter, rect);
}

const QPalette &TDBGridEh::titlePalette() {
    const QPalette &base = palette();
    // The usual case: the widget's own palette, whose key all grids of the application share.
    if (base.color(QPalette::Button) == m_fixedColor &&
        base.color(QPalette::Window) == m_fixedColor)
        return base;
    // Setting a colour gives a palette a new key. Storing the changed copy keeps its key steady
    // from paint to paint until the widget's palette or m_fixedColor changes.
    if (m_titlePaletteBase != base.cacheKey() || m_titlePaletteColor != m_fixedColor) {
        m_titlePalette = base;
        m_titlePalette.setColor(QPalette::Button, m_fixedColor);
        m_titlePalette.setColor(QPalette::Window, m_fixedColor);
        m_titlePaletteBase = base.cacheKey();
        m_titlePaletteColor = m_fixedColor;
    }
    return m_titlePalette;
}

void TDBGridEh::paintTitles(QPainter &painter, const QRect &clip) {
    const Layout &geometry = layout();
    if (geometry.titleHeight <= 0 || clip.top() >= geometry.titleHeight)
        return;
    const bool raised = m_optionsEh.Contains(dghFixed3D) && !m_flat;
    const QFont titleFont = TitleFont();
    painter.setFont(titleFont);
    QStyleOptionHeader option;
    option.initFrom(this);
    // Without the horizontal state the style lays the label out as a row header's.
    option.state |= QStyle::State_Enabled | QStyle::State_Horizontal;
    option.orientation = Qt::Horizontal;
    option.position = QStyleOptionHeader::Middle;
    option.palette = titlePalette();
    option.fontMetrics = QFontMetrics(titleFont);

    // One option object serves all titles, so whatever differs between them must be set anew in
    // each call. A null column stands for the indicator's header.
    auto drawTitle = [&](const QRect &rect, const TColumnEh *column) {
        option.rect = rect;
        option.text = column ? column->Title().Caption() : QString();
        option.textAlignment =
            AlignmentFlagOf(column ? column->Title().Alignment() : taLeftJustify) |
            Qt::AlignVCenter;
        option.sortIndicator = QStyleOptionHeader::None;
        if (column && column->Title().SortMarker() == smUpEh)
            option.sortIndicator = QStyleOptionHeader::SortUp;
        else if (column && column->Title().SortMarker() == smDownEh)
            option.sortIndicator = QStyleOptionHeader::SortDown;
        const bool pressed =
            column && column->Index() == m_pressedTitle && column->Title().TitleButton();
        // Both bits are cleared first, or the title after a pressed one would be drawn sunken too.
        option.state &= ~(QStyle::State_Sunken | QStyle::State_Raised);
        option.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
        // Raised titles leave background, frame and label to the style. Flat ones use the style
        // for the label alone.
        if (raised) {
            style()->drawControl(QStyle::CE_Header, &option, &painter, this);
            return;
        }
        // Flat titles: the fixed colour, the caption and a line below and to the right.
        painter.fillRect(rect, pressed ? m_fixedColor.darker(110) : m_fixedColor);
        option.rect = rect.adjusted(3, 0, -3, 0);
        style()->drawControl(QStyle::CE_HeaderLabel, &option, &painter, this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
    };

    const int count = m_columns.Count();
    // The clip keeps scrolled titles out of the frozen area, where they would otherwise start
    // under the frozen titles. Restoring removes it before those are drawn and keeps the title
    // font, which was set before the save.
    painter.save();
    painter.setClipRect(QRect(geometry.fixedRight, 0, geometry.viewportWidth - geometry.fixedRight,
                              geometry.titleHeight));
    for (int i = geometry.frozenCount; i < count; ++i) {
        const int left = geometry.left[i];
        const int width = geometry.width[i];
        // Skips hidden columns, those wholly under the frozen area and those beyond the right
        // edge.
        if (width <= 0 || left + width <= geometry.fixedRight || left >= geometry.viewportWidth)
            continue;
        drawTitle(QRect(left, 0, width, geometry.titleHeight), m_columns.Items(i));
    }
    painter.restore();
    for (int i = 0; i < geometry.frozenCount; ++i) {
        if (geometry.width[i] > 0)
            drawTitle(QRect(geometry.left[i], 0, geometry.width[i], geometry.titleHeight),
                      m_columns.Items(i));
    }
    if (geometry.indicatorWidth > 0)
        drawTitle(QRect(0, 0, geometry.indicatorWidth, geometry.titleHeight), nullptr);
}

// For the current record the painter is left without a pen. setPainterState() detects that by the
// pen style when the next cell is prepared.
void TDBGridEh::paintIndicatorCell(QPainter &painter, const QRect &rect, bool current) {
    painter.fillRect(rect, m_fixedColor);
    if (m_optionsEh.Contains(dghFixed3D) && !m_flat)
        drawRaisedEdge(painter, rect, m_paint->penFor(palette().color(QPalette::Light)),
                       m_paint->penFor(palette().color(QPalette::Mid)));
    if (!current)
        return;
    // The current-record arrow.
    const QPoint centre = rect.center();
    // A triangle pointing right: around centre (6, 10) its corners are (4, 6), (8, 10) and (4,
    // 14).
    const QPoint arrow[3] = {QPoint(centre.x() - 2, centre.y() - 4),
                             QPoint(centre.x() + 2, centre.y()),
                             QPoint(centre.x() - 2, centre.y() + 4)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::ButtonText));
    painter.drawPolygon(arrow, 3);
}

void TDBGridEh::paintRows(QPainter &painter, const QRect &clip) {
    const Layout &geometry = layout();
    TDataSet *dataSet = ActiveDataSet();
    PaintCache &cache = *m_paint;
    const bool colLines = m_options.Contains(dgColLines);
    const bool rowLines = m_options.Contains(dgRowLines);
    const int count = m_columns.Count();

    // Columns that reach into the painted area, found once for all rows.
    cullColumns(clip);

    if (!dataSet || dataSet->IsEmpty())
        return;
    const std::int64_t recordCount = dataSet->RecordCount();
    const std::int64_t current = dataSet->RecNo();
    // Every column, painted or not: draw handlers may ask any column for its parameters.
    cache.fields.resize(static_cast<std::size_t>(count));
    // Position i must match column index i, since paintingField() looks fields up by column index.
    for (int i = 0; i < count; ++i)
        cache.fields[i] = dataSet->FindField(m_columns.Items(i)->FieldName());

    // Only rows touching the clip are painted. With titles 20 high, rows 18 high and a clip from
    // 60 to 99, these are rows 2 to 4.
    const int firstRow = std::max(clip.top() - geometry.titleHeight, 0) / geometry.rowHeight;
    const int lastRow = (clip.bottom() - geometry.titleHeight) / geometry.rowHeight;
    // Filled when the first row with a record is reached, so a clip below the last record leaves
    // the active record alone. Being declared before the guard, it is destroyed after it.
    std::optional<TActiveRecordScope> scope;
    cache.fieldsResolved = true;
    // Runs on any exit, also when a handler throws. If fieldsResolved stayed set, FindDataField()
    // would serve old pointers and CutCellText() would keep returning nothing.
    struct PaintingGuard {
        std::int64_t &recNo;
        PaintCache &cache;
        ~PaintingGuard() {
            recNo = -1;
            cache.fieldsResolved = false;
            cache.named.clear();
        }
    } paintingGuard{m_paintingRecNo, cache};

    cache.lines.clear();
    // Follows the lower edge of the last painted row, so that column lines end with the records
    // and not at the viewport's edge.
    int bottom = geometry.titleHeight;
    const int selected = SelectedIndex();
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::int64_t recNo = m_topRecNo + row;
        if (recNo > recordCount)
            break;
        if (!scope)
            scope.emplace(*dataSet, recNo);
        else
            dataSet->setActiveRecordSilently(recNo);
        m_paintingRecNo = recNo;
        const int top = geometry.titleHeight + row * geometry.rowHeight;
        bottom = top + geometry.rowHeight;
        const bool currentRow = recNo == current;
        // The row's last pixel is left for the line: an 18-pixel row has a 17-pixel cell and the
        // line at bottom - 1.
        const int cellHeight = geometry.rowHeight - (rowLines ? 1 : 0);

        // The scrolling part first: frozen columns and the indicator are painted over it.
        for (int i : cache.scrolled) {
            const QRect cell(geometry.left[i], top, geometry.width[i] - (colLines ? 1 : 0),
                             cellHeight);
            paintCell(painter, *m_columns.Items(i), cell, recNo, currentRow, false, cache.fields[i],
                      i == selected);
        }
        for (int i : cache.frozen) {
            const QRect cell(geometry.left[i], top, geometry.width[i] - (colLines ? 1 : 0),
                             cellHeight);
            paintCell(painter, *m_columns.Items(i), cell, recNo, currentRow, true, cache.fields[i],
                      i == selected);
        }
        if (geometry.indicatorWidth > 0)
            paintIndicatorCell(painter, QRect(0, top, geometry.indicatorWidth, geometry.rowHeight),
                               currentRow);
        // Lines are collected over all rows and drawn in one call by paintGridLines().
        if (rowLines)
            cache.lines.emplace_back(geometry.indicatorWidth, bottom - 1,
                                     geometry.viewportWidth - 1, bottom - 1);
    }

    paintGridLines(painter, bottom);
    paintFocusFrame(painter, current, selected);
}

// Sorts the columns that touch the clip into frozen and scrolled index lists, which the row loop
// and paintGridLines() both use.
void TDBGridEh::cullColumns(const QRect &clip) {
    const Layout &geometry = layout();
    PaintCache &cache = *m_paint;
    cache.scrolled.clear();
    cache.frozen.clear();
    for (int i = 0; i < m_columns.Count(); ++i) {
        const int left = geometry.left[i];
        const int width = geometry.width[i];
        // QRect::right() is the last pixel inside, so the first one outside is right() + 1.
        if (width <= 0 || left >= clip.right() + 1 || left + width <= clip.left())
            continue;
        if (i < geometry.frozenCount)
            cache.frozen.push_back(i);
        else if (left + width > geometry.fixedRight && left < geometry.viewportWidth)
            cache.scrolled.push_back(i);
    }
}

void TDBGridEh::paintGridLines(QPainter &painter, int bottom) {
    const Layout &geometry = layout();
    PaintCache &cache = *m_paint;
    if (m_options.Contains(dgColLines)) {
        for (int i : cache.frozen) {
            // This is the pixel column that paintRows() left free by making the cell one pixel
            // narrower.
            const int x = geometry.left[i] + geometry.width[i] - 1;
            cache.lines.emplace_back(x, geometry.titleHeight, x, bottom - 1);
        }
        for (int i : cache.scrolled) {
            const int x = geometry.left[i] + geometry.width[i] - 1;
            // Lines are drawn after the frozen cells, so one that falls under the frozen area
            // would show on top of them.
            if (x >= geometry.fixedRight)
                cache.lines.emplace_back(x, geometry.titleHeight, x, bottom - 1);
        }
    }
    if (cache.lines.empty())
        return;
    const QColor lineColor =
        m_flat ? palette().color(QPalette::Midlight) : palette().color(QPalette::Mid);
    painter.setPen(cache.penFor(lineColor));
    painter.drawLines(cache.lines.data(), static_cast<int>(cache.lines.size()));
}

// Drawn last so that no cell or line covers it. The selected index must be below the column count,
// because it is used on the geometry unchecked.
void TDBGridEh::paintFocusFrame(QPainter &painter, std::int64_t current, int selected) {
    const Layout &geometry = layout();
    if (!hasFocus() || current < m_topRecNo || selected < 0 || geometry.width[selected] <= 0)
        return;
    const int row = static_cast<int>(current - m_topRecNo);
    const QRect cell(geometry.left[selected], geometry.titleHeight + row * geometry.rowHeight,
                     geometry.width[selected] - (m_options.Contains(dgColLines) ? 1 : 0),
                     geometry.rowHeight - (m_options.Contains(dgRowLines) ? 1 : 0));
    // A scrolled cell that is even partly under the frozen area gets no frame, as the frame would
    // be drawn across the frozen columns.
    const bool hidden = selected >= geometry.frozenCount && cell.left() < geometry.fixedRight;
    if (hidden || cell.top() >= geometry.viewportHeight)
        return;
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = cell;
    option.backgroundColor = palette().color(QPalette::Highlight);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

void TDBGridEh::paintCell(QPainter &painter, TColumnEh &column, const QRect &rect,
                          std::int64_t recNo, bool currentRow, bool frozen, TField *field,
                          bool currentCol) {
    // One parameter object is reused for all cells. A cell painted from within another would
    // overwrite it, so paintCell() must not be nested.
    TColCellParamsEh &params = m_paint->params;
    column.fillParams(params, field);
    params.Row = recNo;
    const TGridDrawState state = cellState(currentRow, currentCol);
    params.State = state;
    if (state.Contains(gdSelected)) {
        // The current column gets the full highlight if the grid has focus or an option asks for
        // it. Row select gives it to the whole row.
        const bool strong =
            (currentCol && (hasFocus() || m_options.Contains(dgAlwaysShowSelection) ||
                            m_optionsEh.Contains(dghHighlightFocus))) ||
            m_options.Contains(dgRowSelect);
        if (strong) {
            params.Background = palette().color(QPalette::Highlight);
            params.Font.Color = palette().color(QPalette::HighlightedText);
        } else {
            // Other selected cells get one part highlight to three parts background and keep their
            // text colour. A highlight channel of 0 over 255 gives 765 / 4 = 191.
            const QColor highlight = palette().color(QPalette::Highlight);
            params.Background = QColor((highlight.red() + 3 * params.Background.red()) / 4,
                                       (highlight.green() + 3 * params.Background.green()) / 4,
                                       (highlight.blue() + 3 * params.Background.blue()) / 4);
        }
    }
    // The handlers run once the selection colours are in place, so they receive those colours, and
    // drawing starts only after both have returned.
    OnGetCellParams(this, &column, params.Font, params.Background, state);
    column.GetColCellParams(false, params);

    QRect inner = rect;
    const bool raised =
        m_optionsEh.Contains(dghData3D) || (frozen && m_optionsEh.Contains(dghFrozen3D));
    painter.fillRect(rect, params.Background);
    if (raised) {
        // The edge is drawn on top of the fill and takes one pixel per side, hence the smaller
        // inner rectangle for the content.
        drawRaisedEdge(painter, rect, m_paint->penFor(palette().color(QPalette::Light)),
                       m_paint->penFor(palette().color(QPalette::Mid)));
        inner.adjust(1, 1, -1, -1);
    }
    // Must follow the edge, which leaves its own dark pen behind. The text is drawn with the pen
    // and font set here.
    setPainterState(painter, params.Font, params.Background);

    switch (column.GetColumnType()) {
        case ctCheckboxes:
            PaintButtonControlEh(painter, CheckBoxRect(inner), params.Background, params.CheckState,
                                 m_flat, true, true, this);
            break;
        case ctKeyImageList: {
            const auto &images = column.ImageList();
            // An index outside the list, such as -1, leaves just the background.
            if (params.ImageIndex >= 0 && params.ImageIndex < static_cast<int>(images.size())) {
                const QPixmap &image = images[static_cast<std::size_t>(params.ImageIndex)];
                // Logical size: a 32-pixel image with a device ratio of 2 takes 16 pixels. An
                // image larger than the cell is scaled into the part that remains after the
                // intersection.
                QRect target(QPoint(0, 0), image.deviceIndependentSize().toSize());
                target.moveCenter(inner.center());
                painter.drawPixmap(target.intersected(inner), image);
            }
            break;
        }
        default:
            if (!params.Text.isEmpty()) {
                // A raised cell has already lost a pixel to its edge, so both cases put the text
                // two pixels from the cell's side.
                const int margin = raised ? 1 : 2;
                // A centred single line keeps the cell's full height: a box shorter than the
                // line would make Qt clip every cell (a saved state and a region each).
                const int vMargin = !column.WordWrap() ? 0 : m_flat ? margin - 1 : margin;
                const QRect textRect = inner.adjusted(margin, vMargin, -margin, -vMargin);
                // Wrapped text starts at the top so that its first lines show when the cell is too
                // low. A single line is centred.
                const int flags = static_cast<int>(AlignmentFlagOf(params.Alignment)) |
                                  (column.WordWrap() ? Qt::TextWordWrap | Qt::AlignTop
                                                     : Qt::TextSingleLine | Qt::AlignVCenter);
                DrawCellText(painter, textRect, flags, params.Text);
            }
            break;
    }

    if (OnDrawColumnCell.assigned()) {
        // The control or text drawing may have changed the painter, so the handler is given the
        // cell's font, pen and brush again. It also gets the full cell, not the inner part.
        setPainterState(painter, params.Font, params.Background);
        OnDrawColumnCell(this, painter, rect, column.Index(), &column, state);
    }
}

// Wraps the free function of the same name, where the leading :: prevents endless recursion.
// During a probe it notes the outcome, and if a cell draws text more than once through this
// method, the last call counts.
bool TDBGridEh::DrawCellText(QPainter &painter, const QRect &rect, int flags, const QString &text) {
    const bool cut = ::DrawCellText(painter, rect, flags, text);
    PaintCache &cache = *m_paint;
    if (cache.probing) {
        cache.probeCut = cut;
        cache.probeText = text;
    }
    return cut;
}

// Returns the cell's full text if painting it would cut it, otherwise an empty string. The answer
// comes from running paintCell() with probing on and reading what DrawCellText() noted.
QString TDBGridEh::CutCellText(int gridCol, int gridRow) {
    TDataSet *dataSet = ActiveDataSet();
    const int index = GridColToDataCol(gridCol);
    // Title rows and rows without a record come back as -1 and are rejected by the recNo < 1 test
    // below.
    const std::int64_t recNo = RowRecNo(gridRow);
    // Not from inside a paint: the cell would be painted over the paint's own state.
    if (m_paint->fieldsResolved)
        return {};
    if (!dataSet || dataSet->IsEmpty() || index < 0 || index >= m_columns.Count() || recNo < 1)
        return {};
    const Layout &geometry = layout();
    if (geometry.width[index] <= 0)
        return {};
    const bool colLines = m_options.Contains(dgColLines);
    const bool rowLines = m_options.Contains(dgRowLines);
    // This rectangle must be built as in paintRows(). A difference of one pixel could make the
    // answer disagree with the screen.
    const int top =
        geometry.titleHeight + static_cast<int>(recNo - m_topRecNo) * geometry.rowHeight;
    const QRect cell(geometry.left[index], top, geometry.width[index] - (colLines ? 1 : 0),
                     geometry.rowHeight - (rowLines ? 1 : 0));
    if (cell.isEmpty())
        return {};

    // The cell is painted once more, off screen, exactly as a paint would: the column's and the
    // handlers' text, font and drawing decide what it shows.
    PaintCache &cache = *m_paint;
    // Read before the scope below switches the active record, so it can still be compared with
    // recNo to tell whether this is the current row.
    const std::int64_t current = dataSet->RecNo();
    const int count = m_columns.Count();
    cache.fields.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        cache.fields[i] = dataSet->FindField(m_columns.Items(i)->FieldName());
    const qreal ratio = viewport()->devicePixelRatioF();
    // The image is sized in device pixels: a 100 by 17 cell at ratio 2 needs 200 by 34. Its pixels
    // are discarded, since just the noted text result is used.
    QImage scratch((QSizeF(cell.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    // Text is measured as on the screen.
    scratch.setDotsPerMeterX(qRound(viewport()->logicalDpiX() / 0.0254));
    // An inch is 0.0254 metres, so 96 dots per inch become 3780 dots per metre.
    scratch.setDotsPerMeterY(qRound(viewport()->logicalDpiY() / 0.0254));
    QPainter painter(&scratch);
    painter.setFont(viewport()->font());
    // Moves the cell's corner to the image's origin, so the viewport coordinates can be used
    // unchanged.
    painter.translate(-cell.topLeft());

    TActiveRecordScope scope(*dataSet, recNo);
    // Set up before the flags are raised, so that an exception in a handler still clears them. A
    // probing flag left on would make ordinary paints record their texts.
    struct ProbeGuard {
        std::int64_t &recNo;
        PaintCache &cache;
        ~ProbeGuard() {
            recNo = -1;
            cache.fieldsResolved = false;
            cache.named.clear();
            cache.probing = false;
        }
    } probeGuard{m_paintingRecNo, cache};
    m_paintingRecNo = recNo;
    cache.fieldsResolved = true;
    cache.probing = true;
    // A cell without text never reaches DrawCellText(). Without this reset it would return the
    // result of the previous probe.
    cache.probeCut = false;
    cache.probeText.clear();
    paintCell(painter, *m_columns.Items(index), cell, recNo, recNo == current,
              index < geometry.frozenCount, cache.fields[static_cast<std::size_t>(index)],
              index == SelectedIndex());
    // The text is moved out, which leaves the cache empty instead of holding a copy.
    return cache.probeCut ? std::exchange(cache.probeText, QString()) : QString();
}
