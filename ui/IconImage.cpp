#include "IconImage.h"

#include <QPainter>
#include <QWidget>

namespace IconImage {

void load(QImage& image, const QString& path)
{
    QImage loaded;
    if (loaded.load(path))
        image = loaded.convertToFormat(QImage::Format_ARGB32);
}

void paint(QWidget* target, const QImage& image)
{
    if (image.isNull())
        return;
    QPainter painter(target);
    painter.drawImage(0, 0,
        image.scaled(
            target->width(), target->height(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace IconImage
