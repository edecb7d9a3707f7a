/*
 * Hands out the grid colours from one process-wide source pointer, with the built-in set while
 * that is null.
 */
#include "listframe/GridColors.h"

namespace {

GridColorSource g_source = nullptr;

}  // namespace

void setGridColorSource(GridColorSource source) {
    g_source = source;
}

TGridColors currentGridColors() {
    return g_source ? g_source() : defaultGridColors();
}

TGridColors defaultGridColors() {
    return {QColor(255, 255, 255), QColor(240, 245, 250), QColor(198, 219, 245), QColor(192, 0, 0)};
}
