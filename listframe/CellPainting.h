#pragma once

#include <QRect>

#include "platform/widgets/GridTypes.h"

// Text margins of a data cell: the cell rectangle shrunk as the grid's drawing options ask.
struct CellTextArea {
    QRect cell;  // the rectangle to fill
    QRect text;  // where the text goes
};
CellTextArea cellTextArea(const QRect &rect, bool data3D, bool flat);
