/*
 * Serves images by index through a single range check in pixmap, which icon relies on too, so an
 * index of -1 simply gives no image.
 */
#include "listframe/ImageList.h"

TImageList::TImageList(QObject *parent, const QString &name, int width, int height,
                       QList<QPixmap> images)
    : QObject(parent), m_width(width), m_height(height), m_images(std::move(images)) {
    setObjectName(name);
}

QPixmap TImageList::pixmap(int index) const {
    return index >= 0 && index < Count() ? m_images.at(index) : QPixmap();
}

QIcon TImageList::icon(int index) const {
    const QPixmap image = pixmap(index);
    return image.isNull() ? QIcon() : QIcon(image);
}
