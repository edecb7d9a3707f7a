#pragma once

#include <QColor>

// The host's shared grid colours as the list frame paints with them.
struct TGridColors {
    QColor back;         // GridBackColor: odd records
    QColor altBack;      // GridAltBackColor: even records
    QColor selBack;      // GridSelBackColor: highlighted cells
    QColor pendingFont;  // GridPendingFontColor: records awaiting verification
};

// Where the colours come from. The module installs a function that reads its shared settings
// block, so the list frame needs no link to the module. The frame asks at every cell, so a change
// of the host's colours shows at the next repaint; the source must be cheap.
using GridColorSource = TGridColors (*)();

// nullptr restores the built-in colours.
void setGridColorSource(GridColorSource source);
TGridColors currentGridColors();

// The colours used while no source is installed.
TGridColors defaultGridColors();
