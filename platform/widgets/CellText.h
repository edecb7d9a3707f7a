#pragma once

#include <QString>

class QFont;
class QPaintDevice;
class QPainter;
class QRectF;

// Draws a grid cell's text into `rect` with `flags`: an alignment, and Qt::TextSingleLine or
// Qt::TextWordWrap. A text that does not fit ends in "…" (a wrapped text on its last visible
// line) instead of being cut mid-character; the cell's background is the painter's brush.
// Returns whether the text was shortened.
bool DrawCellText(QPainter &painter, const QRectF &rect, int flags, const QString &text);

// The text DrawCellText draws in place of one that does not fit `rect`, measured with `font` on
// `device`; `shortened` tells whether it lost any of the text (a wrapped word broken across lines
// loses nothing).
QString ElidedCellText(const QString &text, const QFont &font, QPaintDevice *device,
                       const QRectF &rect, int flags, bool *shortened = nullptr);
