/*
 * Turns Qt's keyboard, mouse, tooltip and menu events into moves of the current record and column
 * and into the grid's own events. A mouse press starts either a column resize (m_resizingColumn)
 * or a title click (m_pressedTitle); moves and the release act on whichever is set, and -1 means
 * none. separatorAt() takes viewport points, while MouseCoord() and the OnMouseDown handlers get
 * widget points from toWidget(), so the two must not be mixed. The key, mouse, wheel and menu
 * handlers do their work inside GuardEvent().
 */
#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "platform/widgets/DBGridEhPrivate.h"
#include "platform/widgets/EventGuard.h"

namespace {

constexpr int kSeparatorGrip = 3;  // pixels either side of a title separator that grab it

}  // namespace

// QWidget::event() would use Tab to move the focus before keyPressEvent() saw it, so the key is
// caught here. With Ctrl or Alt held it goes the usual way.
bool TDBGridEh::event(QEvent *event) {
    // Tab moves between columns instead of leaving the grid.
    if (event->type() == QEvent::KeyPress && m_options.Contains(dgTabs)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void TDBGridEh::moveColumn(int step) {
    moveColumnFrom(SelectedIndex(), step);
}

// Selects the first visible column found after `from`, which itself is not tried: with column 1
// hidden, from 0 by 1 selects 2. Starting at -1 or at Count() therefore finds the first or last
// visible column. When none is left in that direction the selection stays. The step must not be 0.
void TDBGridEh::moveColumnFrom(int from, int step) {
    const int count = m_columns.Count();
    for (int i = from + step; i >= 0 && i < count; i += step) {
        if (m_columns.Items(i)->Visible()) {
            setSelectedIndex(i);
            return;
        }
    }
}

bool TDBGridEh::viewportEvent(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        QString text;
        QRect area;
        GuardEvent([&] {
            const QPoint at = toWidget(help->pos());
            const TGridCoord cell = MouseCoord(at.x(), at.y());
            if (cell.X < 0 || cell.Y < 0)
                return;
            // Text and area are declared outside the lambda to carry the answer out; off the cells
            // the text stays empty.
            text = CutCellText(cell.X, cell.Y);
            area = CellRect(cell.X, cell.Y);
        });
        if (!text.isEmpty()) {
            // Shown while the mouse stays on the cell.
            QToolTip::showText(help->globalPos(), text, viewport(),
                               QRect(toViewport(area.topLeft()), area.size()));
            return true;
        }
        // Without text for this place, a tip left from another cell must go.
        QToolTip::hideText();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TDBGridEh::keyPressEvent(QKeyEvent *event) {
    GuardEvent([&] {
        int key = event->key();
        const TShiftState shift = ShiftStateOf(event->modifiers());
        OnKeyDown(this, key, shift);
        // A key of 0 after OnKeyDown ends the matter: the event counts as used and the grid does
        // nothing more.
        if (key == 0) {
            event->accept();
            return;
        }
        TDataSet *dataSet = ActiveDataSet();
        const bool hasRecords = dataSet && !dataSet->IsEmpty();
        const bool ctrl = shift.Contains(ssCtrl);
        // At least 1, so that the page keys still move when not even one row fits in full.
        const int page = std::max(fullRowCount(), 1);
        // Accepted beforehand, so an arrow key at the last record or in an empty grid does not
        // wander to the parent; the branches with no use for the key call ignore() again.
        event->accept();
        switch (key) {
            case Qt::Key_Up:
                if (hasRecords)
                    dataSet->Prior();
                break;
            case Qt::Key_Down:
                if (hasRecords)
                    dataSet->Next();
                break;
            case Qt::Key_PageUp:
                if (hasRecords)
                    dataSet->MoveBy(-page);
                break;
            case Qt::Key_PageDown:
                if (hasRecords)
                    dataSet->MoveBy(page);
                break;
            case Qt::Key_Home:
                if (ctrl) {
                    if (hasRecords)
                        dataSet->First();
                } else {
                    // Starts one before the first column, so a hidden column 0 is passed over.
                    moveColumnFrom(-1, 1);
                }
                break;
            case Qt::Key_End:
                if (ctrl) {
                    if (hasRecords)
                        dataSet->Last();
                } else {
                    moveColumnFrom(m_columns.Count(), -1);
                }
                break;
            case Qt::Key_Left:
                moveColumn(-1);
                break;
            case Qt::Key_Right:
                moveColumn(1);
                break;
            case Qt::Key_Tab:
                moveColumn(shift.Contains(ssShift) ? -1 : 1);
                break;
            case Qt::Key_Backtab:
                // Qt commonly reports Shift+Tab as Key_Backtab; the Shift test under Key_Tab
                // covers the other form.
                moveColumn(-1);
                break;
            case Qt::Key_F10:
                // The whole set is compared, so Ctrl+Shift+F10 does not open the menu.
                if (shift == TShiftState{ssShift}) {
                    // The keyboard's other way to the context menu, beside the menu key.
                    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
                    // The Keyboard reason makes contextMenuEvent() place the menu at the current
                    // cell rather than at the mouse.
                    contextMenuEvent(&menu);
                } else {
                    event->ignore();
                }
                break;
            default:
                event->ignore();
                break;
        }
    });
}

// Gives the index of the column whose right edge is within reach of the point, or -1. Dividers can
// be grabbed within the title's height alone, and only with dgColumnResize set.
int TDBGridEh::separatorAt(QPoint point) const {
    const Layout &geometry = layout();
    if (!m_options.Contains(dgColumnResize) || point.y() < 0 || point.y() >= geometry.titleHeight)
        return -1;
    // The rightmost candidate wins, so a column shrunk to nothing can be pulled open again.
    for (int i = m_columns.Count() - 1; i >= 0; --i) {
        if (geometry.width[i] <= 0)
            continue;
        const int edge = geometry.left[i] + geometry.width[i];
        // A scrolling column whose right edge has slid under the frozen ones shows no divider, so
        // it must not take the grip from them.
        if (i >= geometry.frozenCount && edge <= geometry.fixedRight)
            continue;
        // A column at 100 with width 80 has its edge at 180 and is grabbed from 177 to 183.
        if (point.x() >= edge - kSeparatorGrip && point.x() <= edge + kSeparatorGrip)
            return i;
    }
    return -1;
}

// Column and record are handled apart: a point beside the columns can still change the record, and
// one below the records can still change the column.
void TDBGridEh::selectCell(TGridCoord cell) {
    const int index = GridColToDataCol(cell.X);
    if (index >= 0 && index < m_columns.Count())
        setSelectedIndex(index);
    const std::int64_t recNo = RowRecNo(cell.Y);
    TDataSet *dataSet = ActiveDataSet();
    // The current record is not set again when the click stays on it.
    if (recNo > 0 && dataSet && recNo != dataSet->RecNo())
        dataSet->setRecNo(recNo);
}

void TDBGridEh::raiseMouseDown(QMouseEvent *event, bool doubleClick) {
    // The button that caused the event is added to those held, so the handler finds it in the
    // shift state.
    TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons() | event->button());
    if (doubleClick)
        shift.Include(ssDouble);
    const QPoint point = toWidget(event->position().toPoint());
    OnMouseDown(this, MouseButtonOf(event->button()), shift, point.x(), point.y());
}

void TDBGridEh::mousePressEvent(QMouseEvent *event) {
    GuardEvent([&] {
        setFocus(Qt::MouseFocusReason);
        const QPoint point = event->position().toPoint();
        const bool left = event->button() == Qt::LeftButton;
        // Asked before the cells, since the grip lies over the titles on both sides; a press there
        // must not count as a title click.
        const int separator = left ? separatorAt(point) : -1;
        if (separator >= 0) {
            m_resizingColumn = separator;
            // The start point and width are kept for the whole drag; mouseMoveEvent() works out
            // the new width from them.
            m_resizeStartX = point.x();
            m_resizeStartWidth = layout().width[separator];
        } else {
            const TGridCoord cell = MouseCoord(toWidget(point).x(), toWidget(point).y());
            const int titleRows = m_options.Contains(dgTitles) ? 1 : 0;
            // With titles, data starts at grid row 1; without, at row 0, and the title branch
            // below is never reached. Any button selects, so a right click makes its record
            // current.
            if (cell.Y >= titleRows) {
                selectCell(cell);
            } else if (cell.Y == 0 && left && GridColToDataCol(cell.X) >= 0) {
                // The press is just remembered; the click happens in mouseReleaseEvent(), if the
                // button comes up over the same title.
                m_pressedTitle = GridColToDataCol(cell.X);
                viewport()->update();
            }
        }
        // Comes after the selection, so a handler already sees the clicked cell as the current
        // one.
        raiseMouseDown(event, false);
    });
}

void TDBGridEh::mouseDoubleClickEvent(QMouseEvent *event) {
    GuardEvent([&] {
        const QPoint point = event->position().toPoint();
        if (event->button() == Qt::LeftButton) {
            // A double click on a divider fits the column left of it; it opens no record.
            if (const int separator = separatorAt(point); separator >= 0) {
                // With no resize pending, the release that follows has nothing to finish;
                // FitColumnWidth() raises OnColumnsChangedByUser itself.
                m_resizingColumn = -1;
                FitColumnWidth(separator);
                return;
            }
        }
        OnDblClick(this);
        const TGridCoord cell = MouseCoord(toWidget(point).x(), toWidget(point).y());
        const int titleRows = m_options.Contains(dgTitles) ? 1 : 0;
        if (cell.Y >= titleRows) {
            selectCell(cell);
        } else if (cell.Y == 0 && event->button() == Qt::LeftButton &&
                   GridColToDataCol(cell.X) >= 0 && separatorAt(point) < 0) {
            // The second press of a double click counts as a press of its own, so its release
            // makes a second title click, and two quick clicks turn the sort marker twice.
            m_pressedTitle = GridColToDataCol(cell.X);
            viewport()->update();
        }
        raiseMouseDown(event, true);
    });
}

void TDBGridEh::mouseMoveEvent(QMouseEvent *event) {
    GuardEvent([&] {
        const QPoint point = event->position().toPoint();
        if (m_resizingColumn >= 0) {
            if (TColumnEh *column = m_columns.Items(m_resizingColumn))
                column->setWidth(m_resizeStartWidth + point.x() - m_resizeStartX);
            return;
        }
        if (separatorAt(point) >= 0)
            viewport()->setCursor(Qt::SplitHCursor);
        else
            viewport()->unsetCursor();
    });
}

void TDBGridEh::mouseReleaseEvent(QMouseEvent *event) {
    GuardEvent([&] {
        if (m_resizingColumn >= 0) {
            m_resizingColumn = -1;
            // Raised once, when the drag ends, and not at the moves in between.
            OnColumnsChangedByUser(this);
            return;
        }
        const int pressed = m_pressedTitle;
        // Cleared before the tests and handlers below, so no way out of this method leaves a title
        // pressed.
        m_pressedTitle = -1;
        if (pressed < 0 || event->button() != Qt::LeftButton)
            return;
        viewport()->update();
        const QPoint point = event->position().toPoint();
        const TGridCoord cell = MouseCoord(toWidget(point).x(), toWidget(point).y());
        if (cell.Y != 0 || GridColToDataCol(cell.X) != pressed)
            return;  // released elsewhere: no click
        TColumnEh *column = m_columns.Items(pressed);
        if (!column)
            return;
        if (column->Title().TitleButton()) {
            if (m_optionsEh.Contains(dghAutoSortMarking)) {
                // The first click marks the column up, later ones alternate: up becomes down, none
                // or down becomes up. The other columns lose their marker, and all of this is done
                // before OnTitleBtnClick, so the handler reads the new order.
                const TSortMarkerEh marker = column->Title().SortMarker();
                for (const auto &other : m_columns) {
                    if (other.get() != column)
                        other->Title().setSortMarker(smNoneEh);
                }
                column->Title().setSortMarker(marker == smUpEh ? smDownEh : smUpEh);
            }
            OnTitleBtnClick(this, pressed, column);
            // The handler may have removed the column.
            if (m_columns.Items(pressed) != column)
                return;
        }
        // Also raised for a title button, after OnTitleBtnClick.
        OnTitleClick(column);
    });
}

void TDBGridEh::wheelEvent(QWheelEvent *event) {
    GuardEvent([&] { QAbstractScrollArea::wheelEvent(event); });
}

void TDBGridEh::contextMenuEvent(QContextMenuEvent *event) {
    GuardEvent([&] {
        TPopupMenu *menu = PopupMenu();
        if (!menu) {
            // Left unaccepted, so that a parent widget can offer its own menu.
            event->ignore();
            return;
        }
        QPoint global = event->globalPos();
        if (event->reason() == QContextMenuEvent::Keyboard) {
            TDataSet *dataSet = ActiveDataSet();
            // With record 15 current and 11 on top, the row is 4, and a title row makes it grid
            // row 5. A record above the view is clamped to the top row, and the upper bound keeps
            // the value within an int.
            const std::int64_t row = dataSet ? dataSet->RecNo() - m_topRecNo : 0;
            const QRect cell =
                CellRect(DataColToGridCol(SelectedIndex()),
                         static_cast<int>(std::clamp<std::int64_t>(row, 0, 1 << 20)) +
                             (m_options.Contains(dgTitles) ? 1 : 0));
            // When the current cell has no valid rectangle the menu opens in the middle of the
            // grid.
            global = mapToGlobal(cell.isValid() ? cell.center() : rect().center());
        }
        menu->Popup(global, this);
        event->accept();
    });
}

void TDBGridEh::changeEvent(QEvent *event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Font and style alter the sizes the layout rests on, so it is marked stale before the top
        // record and the scroll bars are adjusted. A new palette changes colours alone and needs
        // just the repaint.
        m_layoutDirty = true;
        clampTop();
        updateScrollBars();
        viewport()->update();
    } else if (event->type() == QEvent::PaletteChange) {
        viewport()->update();
    }
}

// Gaining or losing the focus repaints the whole viewport, so nothing drawn for the former state
// stays behind.
void TDBGridEh::focusInEvent(QFocusEvent *event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TDBGridEh::focusOutEvent(QFocusEvent *event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
