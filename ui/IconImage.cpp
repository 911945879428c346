#include "IconImage.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

namespace IconImage {

namespace {
// The double-sized picture beside the file, "name@2x.png", as Qt looks for one for its icons.
QString doubleSizedPath(const QString& path)
{
    const QFileInfo file(path);
    return file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral("@2x.")
        + file.suffix();
}
} // namespace

void load(QImage& image, const QString& path)
{
    // On a scaled screen the picture drawn at its own size would be stretched and blurred.
    const QString doubled = doubleSizedPath(path);
    const bool scaled = qApp->devicePixelRatio() > 1 && QFileInfo::exists(doubled);
    QImage loaded;
    if (loaded.load(scaled ? doubled : path))
        image = loaded.convertToFormat(QImage::Format_ARGB32);
}

void paint(QWidget* target, const QImage& image)
{
    if (image.isNull())
        return;
    QPainter painter(target);
    const qreal ratio = target->devicePixelRatioF();
    QImage shown
        = image.scaled(target->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(ratio);
    painter.drawImage(0, 0, shown);
}

} // namespace IconImage
