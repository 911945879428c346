/*
 * Keeps one picture and paints it straight onto the viewport, in place of the base class's scene
 * drawing.
 */
#include "StatusIconView.h"

#include "ui/IconImage.h"

StatusIconView::StatusIconView(QWidget* parent)
    : QGraphicsView(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setLineWidth(0);
}

void StatusIconView::setImage(const QString& path)
{
    IconImage::load(image, path);
}

void StatusIconView::paintEvent(QPaintEvent*)
{
    IconImage::paint(viewport(), image);
}
