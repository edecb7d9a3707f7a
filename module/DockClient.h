#pragma once

class QWidget;

// Docks `frame` into `parent` so that it fills the parent's client area and follows its size:
// a parent without a layout gets one with zero margins holding only the frame; a parent that
// already has a layout takes the frame into it (a box layout with a stretch of 1). Shows the
// frame. A null parent leaves the frame a top-level widget.
void DockClient(QWidget *frame, QWidget *parent);
