#pragma once

#include <QList>
#include <QPixmap>

// The frame's command images: 31 pictures of 36 x 34 pixels. The actions' image indexes point
// into this list (0 delete, 1 verify, 2 cancel verification, 3 close, 8 edit, 15 new, 17 view and
// find, 20 refresh); the other pictures complete the set for toolbars of embedding frames.
inline constexpr int kListFrameImageCount = 31;
inline constexpr int kListFrameImageWidth = 36;
inline constexpr int kListFrameImageHeight = 34;

// Painted once per process (a QGuiApplication must exist) and shared.
const QList<QPixmap> &listFrameImages();
