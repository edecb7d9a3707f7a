#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

#include "platform/widgets/ControlTypes.h"
#include "platform/widgets/GridTypes.h"

// What a column computes for one cell of the painted record. The grid keeps one object and
// reuses it for every cell; callers may do the same (its text buffer keeps its capacity).
struct TColCellParamsEh {
    QString Text;
    TFont Font;
    QColor Background;
    TAlignment Alignment = taLeftJustify;
    TCheckBoxState CheckState = cbUnchecked;
    bool ReadOnly = true;
    int ImageIndex = -1;  // position of the value in the key list of an image-list column
    TGridDrawState State;
    int Col = -1;           // the column's Index
    std::int64_t Row = -1;  // the record number, -1 without one
};
