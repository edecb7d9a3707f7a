#include "listframe/ImageList.h"

TImageList::TImageList(QObject *parent, const QString &name, int width, int height,
                       QList<QPixmap> images)
    : QObject(parent), m_width(width), m_height(height), m_images(std::move(images)) {
    setObjectName(name);
}

QPixmap TImageList::Pixmap(int index) const {
    return index >= 0 && index < Count() ? m_images.at(index) : QPixmap();
}

QIcon TImageList::Icon(int index) const {
    const QPixmap pixmap = Pixmap(index);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}
