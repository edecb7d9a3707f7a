#pragma once

#include <QColor>
#include <QRect>

#include "platform/widgets/GridTypes.h"

class QPainter;
class QWidget;

// Paints a check box into `rect` with the style's own check-box primitive (ticked, not ticked
// or greyed), over `parentColor`. Flat draws a plain one-pixel box instead of the style's
// raised one; active and enabled select the style's states. `widget` gives the style and
// palette (the application's when nullptr).
void PaintButtonControlEh(QPainter &painter, const QRect &rect, const QColor &parentColor,
                          TCheckBoxState state, bool flat, bool active, bool enabled,
                          const QWidget *widget = nullptr);

// The 13 x 13 box of a check-box cell, centred in `cell` (half a pixel right of and below the
// exact centre for even sizes); a cell narrower or lower than 13 pixels gives its full width or
// height.
QRect CheckBoxRect(const QRect &cell);

// Whether PaintButtonControlEh reuses rendered boxes (on by default). Switching it off paints
// every box afresh.
bool UseButtonsBitmapCache();
void setUseButtonsBitmapCache(bool on);
