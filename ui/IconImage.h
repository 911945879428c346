#pragma once

#include <QImage>
#include <QString>

class QWidget;

// The picture handling that both icon views of a version row share.
namespace IconImage {
// Replaces the image by the one at the path (its "@2x" picture on a scaled screen), in 32-bit
// ARGB; a file that does not load leaves the image as it was.
void load(QImage& image, const QString& path);
// Draws the image at the widget's top-left corner, scaled to the widget's size with its aspect
// ratio kept.
void paint(QWidget* target, const QImage& image);
} // namespace IconImage
