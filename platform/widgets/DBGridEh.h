#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QRect>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/Event.h"
#include "platform/widgets/ColCellParams.h"
#include "platform/widgets/ColumnEh.h"
#include "platform/widgets/ControlTypes.h"
#include "platform/widgets/DBGridColumnsEh.h"
#include "platform/widgets/GridTypes.h"

class QPainter;
class TPopupMenu;

// The record number the grid reports for the row it paints (the original's summary list).
class TDBGridSumListEh {
public:
    explicit TDBGridSumListEh(const TDBGridEh *grid) : m_grid(grid) {}
    // While a row is painted, that row's record number; otherwise the current record's; -1 when
    // there is none.
    std::int64_t RecNo() const;

private:
    const TDBGridEh *m_grid;  // Not owned.
};

// A read-only data grid over a TDataSource. Rows are the dataset's records in its order; the
// current record is the dataset's. It paints only the visible rows and, while it paints a row,
// makes that row the dataset's active record, so field values and event handlers read the
// painted record. It follows the dataset through its data link: while the dataset's controls
// are disabled it hears nothing, and the last EnableControls repaints it once.
//
// Coordinates: X, Y and rectangles are in the grid widget's own coordinates; see TGridCoord for
// grid columns and rows.
//
// A data source may be destroyed before the grid (it unlinks itself), but while the grid is
// shown or used its data source must be alive or unset with setDataSource(nullptr).
class TDBGridEh : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TDBGridEh(QWidget *parent = nullptr);
    ~TDBGridEh() override;

    TDataSource *DataSource() const { return m_dataSource; }
    void setDataSource(TDataSource *source);
    // The data source's dataset, nullptr when there is none.
    TDataSet *DataSet() const;
    // The dataset when it is open, else nullptr.
    TDataSet *ActiveDataSet() const;

    TDBGridColumnsEh &Columns() { return m_columns; }
    const TDBGridColumnsEh &Columns() const { return m_columns; }
    TColumnDefValuesEh &ColumnDefValues() { return m_columnDefValues; }

    TGridOptions Options() const { return m_options; }
    void setOptions(TGridOptions options);
    TDBGridEhOptions OptionsEh() const { return m_optionsEh; }
    void setOptionsEh(TDBGridEhOptions options);
    bool Flat() const { return m_flat; }
    void setFlat(bool flat);
    bool ReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // Ctl3D: a sunken frame around the grid; off: a single line.
    bool Ctl3D() const { return m_ctl3D; }
    void setCtl3D(bool on);

    // Number of leftmost columns (by Index, indicator not counted) that do not scroll
    // horizontally. Never below 0.
    int FrozenCols() const { return m_frozenCols; }
    void setFrozenCols(int count);

    // Fits the columns that allow it (TColumnEh::AutoFitColWidth) to the client width.
    bool AutoFitColWidths() const { return m_autoFitColWidths; }
    void setAutoFitColWidths(bool on);

    // Text lines per data row (row height follows the font).
    int RowLines() const { return m_rowLines; }
    void setRowLines(int lines);
    int RowHeight() const;
    int TitleHeight() const;  // 0 without titles

    // Background of data cells (clWindow by default) and of titles and the indicator.
    QColor Color() const { return m_color; }
    void setColor(const QColor &color);
    QColor FixedColor() const { return m_fixedColor; }
    void setFixedColor(const QColor &color);
    // Data cells use the widget font; titles this one (the widget font until set).
    QFont TitleFont() const;
    void setTitleFont(const QFont &font);

    // Shown on a right click or the context-menu key, with this grid as its popup component;
    // its items' shortcuts work while the grid has the focus. Not owned.
    TPopupMenu *PopupMenu() const;
    void setPopupMenu(TPopupMenu *menu);

    // The current column (its Index), -1 without columns; setting it skips nothing (a hidden
    // column may be current when set so).
    int SelectedIndex() const;
    void setSelectedIndex(int index);
    TColumnEh *CurrentColumn() const;
    // The field of the current column, nullptr when it has none.
    TField *SelectedField() const;

    const TDBGridSumListEh &SumList() const { return m_sumList; }

    // The active dataset's field of that name, nullptr when there is none. While a paint runs
    // each name is looked up once for the whole paint, so cell handlers may ask at every cell.
    TField *FindDataField(std::string_view name) const;

    // The cell under a point; -1 for what is outside the cells.
    TGridCoord MouseCoord(int x, int y) const;
    // The rectangle of a grid cell (as MouseCoord counts), empty when it is not on screen.
    QRect CellRect(int gridCol, int gridRow) const;
    // The record number shown in a grid row, -1 when the row shows none.
    std::int64_t RowRecNo(int gridRow) const;
    int DataColToGridCol(int index) const { return index + indicatorOffset(); }
    int GridColToDataCol(int gridCol) const { return gridCol - indicatorOffset(); }

    // Rows that fit in the client area, and those of them that show a record.
    int VisibleRowCount() const;
    // Rows that fit whole: what PgUp and PgDn move by.
    int PageRowCount() const { return fullRowCount(); }
    // Record number of the top row (1 with an empty or closed dataset).
    std::int64_t TopRecNo() const { return m_topRecNo; }
    // Scrolls so that `recNo` is the top row as far as the records allow; the current record
    // stays in view (the top moves as little as needed for that).
    void setTopRecNo(std::int64_t recNo);

    void Invalidate();  // repaint everything at the next paint

    // The width that shows the column's title and its texts whole: measured on the visible rows
    // and on a bounded sample of the others. FitColumnWidth applies it (as a double click on the
    // title's right divider does).
    int FittedColumnWidth(int index);
    void FitColumnWidth(int index);

    // Draws a data cell's text as the grid draws its own: shortened with "…" when it does not
    // fit (see CellText.h). Draw handlers that write a cell's text themselves use it, so that
    // the cell's tooltip knows what they show.
    bool DrawCellText(QPainter &painter, const QRect &rect, int flags, const QString &text);
    // The whole text of a data cell whose text is shown shortened, as a tooltip over the cell
    // shows it; empty when the cell shows all of its text, or is no data cell, or while the grid
    // paints.
    QString CutCellText(int gridCol, int gridRow);

    // What paintEvent paints, into any painter (tests and benchmarks render without an event
    // loop); `rect` is the part to paint, in viewport coordinates.
    void PaintGrid(QPainter &painter, const QRect &rect);

    // Events. Handlers may throw: the error goes to the application's handler and the grid
    // stays usable.
    TEvent<void(TDBGridEh *sender)> OnDblClick;
    // After the grid's own drawing of a data cell; the painter's brush is the cell background,
    // its font the cell font and its pen the font colour. dataCol is the column's Index.
    TEvent<void(TDBGridEh *sender, QPainter &canvas, const QRect &rect, int dataCol,
                TColumnEh *column, TGridDrawState state)>
        OnDrawColumnCell;
    // Before a data cell is drawn.
    TEvent<void(TDBGridEh *sender, TColumnEh *column, TFont &font, QColor &background,
                TGridDrawState state)>
        OnGetCellParams;
    // Before the grid handles a key; key is a Qt::Key; setting it to 0 consumes the key.
    TEvent<void(TDBGridEh *sender, int &key, TShiftState shift)> OnKeyDown;
    // After the grid has handled a press (a press on a data cell has already made its record
    // current and its column the selected one).
    TEvent<void(TDBGridEh *sender, TMouseButton button, TShiftState shift, int x, int y)>
        OnMouseDown;
    // After the user resized a column (dragged or fitted its divider).
    TEvent<void(TDBGridEh *sender)> OnColumnsChangedByUser;
    // A click (press and release of the left button) on a column title.
    TEvent<void(TColumnEh *column)> OnTitleClick;
    // The same click when the title is a button, raised before OnTitleClick; acol is the
    // column's Index.
    TEvent<void(TDBGridEh *sender, int acol, TColumnEh *column)> OnTitleBtnClick;

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    friend class TColumnEh;
    friend class TDBGridColumnsEh;
    friend class TColumnTitleEh;
    friend class TColumnDefValuesTitleEh;
    friend class TDBGridSumListEh;
    class Link;
    struct Layout;
    struct PaintCache;

    // Data link.
    void linkActiveChanged();
    void linkDataSetChanged();
    void linkScrolled();
    void linkRecordChanged();

    // Layout.
    void columnsChanged(bool layout);
    void columnRemoved(TColumnEh *column);
    const Layout &layout() const;
    int indicatorOffset() const;
    int indicatorWidth() const;
    QPoint toViewport(QPoint widgetPoint) const;
    QPoint toWidget(QPoint viewportPoint) const;
    int fullRowCount() const;
    std::int64_t recordCount() const;
    void clampTop();
    void ensureCurrentVisible();
    void updateScrollBars();

    // Painting.
    void paintTitles(QPainter &painter, const QRect &clip);
    const QPalette &titlePalette();
    void paintRows(QPainter &painter, const QRect &clip);
    // The frozen and the scrolled columns that reach into `clip`, into the paint cache.
    void cullColumns(const QRect &clip);
    // The row lines already gathered in the paint cache, the column lines down to `bottom`.
    void paintGridLines(QPainter &painter, int bottom);
    // The focus frame around the current cell when the grid has the focus.
    void paintFocusFrame(QPainter &painter, std::int64_t current, int selected);
    void paintCell(QPainter &painter, TColumnEh &column, const QRect &rect, std::int64_t recNo,
                   bool currentRow, bool frozen, TField *field, bool currentCol);
    void paintIndicatorCell(QPainter &painter, const QRect &rect, bool current);
    void setPainterState(QPainter &painter, const TFont &font, const QColor &background);
    TGridDrawState cellState(bool currentRow, bool currentCol) const;
    // The column's field as resolved for the paint in progress; `known` is false outside one.
    TField *paintingField(const TColumnEh &column, bool &known) const;

    // Input.
    void moveColumn(int step);  // to the next or previous visible column
    void moveColumnFrom(int from, int step);
    void selectCell(TGridCoord cell);
    int separatorAt(QPoint viewportPoint) const;  // column whose right edge is under the point
    void raiseMouseDown(QMouseEvent *event, bool doubleClick);

    TDBGridColumnsEh m_columns;
    TColumnDefValuesEh m_columnDefValues;
    TDBGridSumListEh m_sumList;
    std::unique_ptr<Link> m_link;
    TDataSource *m_dataSource = nullptr;  // Not owned.
    TGridOptions m_options{dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs};
    TDBGridEhOptions m_optionsEh{dghFixed3D, dghHighlightFocus};
    bool m_flat = false;
    bool m_readOnly = false;
    bool m_ctl3D = true;
    int m_frozenCols = 0;
    bool m_autoFitColWidths = false;
    int m_rowLines = 1;
    QColor m_color;
    QColor m_fixedColor;
    // The palette the titles are drawn with, kept while the widget's palette and the fixed colour
    // stay: styles cache title pixmaps under the palette's cache key, and a palette made afresh
    // at each paint fills the application's pixmap cache with entries never asked for again.
    QPalette m_titlePalette;
    qint64 m_titlePaletteBase = 0;
    QColor m_titlePaletteColor;
    std::optional<QFont> m_titleFont;
    class PopupHolder;
    std::unique_ptr<PopupHolder> m_popup;
    int m_selectedIndex = 0;
    std::int64_t m_topRecNo = 1;
    std::int64_t m_paintingRecNo = -1;  // while a row is painted
    // Layout cache, rebuilt when columns, options or the size change.
    mutable std::unique_ptr<Layout> m_layout;
    mutable bool m_layoutDirty = true;
    std::unique_ptr<PaintCache> m_paint;
    // Mouse state.
    int m_resizingColumn = -1;
    int m_resizeStartX = 0;
    int m_resizeStartWidth = 0;
    int m_pressedTitle = -1;
    bool m_updatingScrollBars = false;
};
