#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>

// A list of equally sized images that actions and menus refer to by index. objectName is the
// component name.
class TImageList : public QObject {
    Q_OBJECT
public:
    TImageList(QObject *parent, const QString &name, int width, int height, QList<QPixmap> images);

    int Count() const { return static_cast<int>(m_images.size()); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Null pixmap or icon when the index is outside the list.
    QPixmap pixmap(int index) const;
    QIcon icon(int index) const;

private:
    int m_width;
    int m_height;
    QList<QPixmap> m_images;
};
