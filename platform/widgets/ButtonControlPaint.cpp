/*
 * Draws check boxes for grid cells, either directly or through a small cache of rendered pixmaps.
 * PaintButtonControlEh picks a cache slot from the state and the three flags, renders into it with
 * paintBox when the slot does not match the request, and copies the pixmap to the target. With the
 * cache switched off, paintBox draws straight onto the caller's painter. The cache is shared by
 * the whole process and is not locked, so it belongs to the GUI thread, as pixmaps do.
 */
#include "platform/widgets/ButtonControlPaint.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <array>

namespace {

bool g_useCache = true;
constexpr int kCheckBoxSize = 13;

void paintBox(QPainter &painter, const QRect &rect, const QColor &parentColor, TCheckBoxState state,
              bool flat, bool active, bool enabled, const QWidget *widget) {
    const QPalette palette = widget ? widget->palette() : QApplication::palette();
    if (flat) {
        // A one-pixel box with the tick drawn in lines: no bevel, as a flat grid wants.
        const QColor frame =
            palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
        const QColor fill = enabled ? palette.color(QPalette::Base) : parentColor;
        painter.fillRect(rect, fill);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws its right and bottom edges just outside the rectangle it is given,
        // so one pixel less keeps the frame on the filled area.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        const QRect inner = rect.adjusted(3, 3, -3, -3);
        if (state == cbChecked && inner.width() > 2 && inner.height() > 2) {
            // For a 13 x 13 box at 0,0 the inner square runs from 3 to 9, and the tick goes from
            // (3,6) down to (5,9) and up to (9,3).
            const QPoint tick[3] = {QPoint(inner.left(), inner.top() + inner.height() / 2),
                                    QPoint(inner.left() + inner.width() / 3, inner.bottom()),
                                    QPoint(inner.right(), inner.top())};
            QPen pen(frame, 2);
            painter.setPen(pen);
            painter.drawPolyline(tick, 3);
        } else if (state == cbGrayed) {
            painter.fillRect(inner, palette.color(QPalette::Disabled, QPalette::WindowText));
        }
        return;
    }
    QStyleOptionButton option;
    if (widget)
        option.initFrom(widget);
    else
        option.palette = palette;
    option.rect = rect;
    // initFrom also copies the widget's own state, such as focus and hover. It is cleared so that
    // the arguments alone decide the look.
    option.state = QStyle::State_None;
    if (enabled)
        option.state |= QStyle::State_Enabled;
    if (active)
        option.state |= QStyle::State_Active;
    option.state |= state == cbChecked  ? QStyle::State_On
                    : state == cbGrayed ? QStyle::State_NoChange
                                        : QStyle::State_Off;
    option.palette.setColor(QPalette::Window, parentColor);
    option.palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
}

// Rendered boxes by state: a grid paints the same few boxes in every row.
struct CacheSlot {
    QPixmap pixmap;
    QSize size;
    QRgb parent = 0;
    const QStyle *style = nullptr;
    qreal ratio = 0;
};
using Cache = std::array<CacheSlot, std::size_t{3} * 2 * 2 * 2>;
// Made on first use: a pixmap cannot exist before the application object.
Cache &cache() {
    static Cache entries;
    return entries;
}

}  // namespace

QRect CheckBoxRect(const QRect &cell) {
    QRect box = cell;
    // setLeft moves only the left edge, so the width has to be set after it. A cell 20 wide at 0
    // gives 0 + 10 - 6 = 4, so the box covers 4 to 16.
    if (cell.width() >= kCheckBoxSize) {
        box.setLeft(cell.left() + cell.width() / 2 - 6);
        box.setWidth(kCheckBoxSize);
    }
    if (cell.height() >= kCheckBoxSize) {
        box.setTop(cell.top() + cell.height() / 2 - 6);
        box.setHeight(kCheckBoxSize);
    }
    return box;
}

bool UseButtonsBitmapCache() {
    return g_useCache;
}

void setUseButtonsBitmapCache(bool on) {
    g_useCache = on;
    if (!on && QCoreApplication::instance())
        cache().fill({});
}

void PaintButtonControlEh(QPainter &painter, const QRect &rect, const QColor &parentColor,
                          TCheckBoxState state, bool flat, bool active, bool enabled,
                          const QWidget *widget) {
    if (rect.isEmpty())
        return;
    if (!g_useCache) {
        // paintBox changes the pen and brush, which the caller expects to find as they were.
        painter.save();
        paintBox(painter, rect, parentColor, state, flat, active, enabled, widget);
        painter.restore();
        return;
    }
    // Needs state values from 0 to 2: the highest, with all flags set, gives ((2 * 2 + 1) * 2 + 1)
    // * 2 + 1 = 23, the last of the 24 slots.
    const std::size_t slotIndex =
        ((static_cast<std::size_t>(state) * 2 + (flat ? 1 : 0)) * 2 + (active ? 1 : 0)) * 2 +
        (enabled ? 1 : 0);
    CacheSlot &slot = cache()[slotIndex];
    const QStyle *style = widget ? widget->style() : QApplication::style();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A slot holds one rendering, so a new size, colour, style or pixel ratio replaces it.
    if (slot.pixmap.isNull() || slot.size != rect.size() || slot.parent != parentColor.rgba() ||
        slot.style != style || slot.ratio != ratio) {
        // The pixmap is sized in device pixels but painted in logical ones: at ratio 2 a 13 x 13
        // box gets 26 x 26 pixels.
        QPixmap pixmap(rect.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        // A new pixmap has undefined contents, and the style need not cover the whole rectangle.
        pixmap.fill(parentColor);
        QPainter boxPainter(&pixmap);
        paintBox(boxPainter, QRect(QPoint(0, 0), rect.size()), parentColor, state, flat, active,
                 enabled, widget);
        boxPainter.end();
        slot = {pixmap, rect.size(), parentColor.rgba(), style, ratio};
    }
    painter.drawPixmap(rect.topLeft(), slot.pixmap);
}
