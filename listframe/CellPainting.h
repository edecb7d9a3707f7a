#pragma once

#include <QRect>

#include "platform/widgets/GridTypes.h"

// The 13 x 13 box of a check-box cell, centred in `cell` (half a pixel right of and below the
// exact centre for even sizes); a cell narrower or lower than 13 pixels gives its full width or
// height.
QRect checkBoxRect(const QRect &cell);

// Text margins of a data cell: the cell rectangle shrunk as the grid's drawing options ask.
struct CellTextArea {
    QRect cell;  // the rectangle to fill
    QRect text;  // where the text goes
};
CellTextArea cellTextArea(const QRect &rect, bool data3D, bool flat);
