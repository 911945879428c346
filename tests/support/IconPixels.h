#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QString>

// Tells icons apart by what they draw: a button shows the picture of a resource when its icon
// renders to the same pixels, at the given size.
inline QImage iconPixels(const QIcon& icon, int size = 36)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

inline bool showsIcon(const QAbstractButton* button, const QString& path, int size = 36)
{
    return iconPixels(button->icon(), size) == iconPixels(QIcon(path), size);
}
