#include "PinIconView.h"

#include <QMouseEvent>

#include "ui/IconImage.h"
#include "ui/PinIconWidget.h"

PinIconView::PinIconView(QWidget* parent)
    : QGraphicsView(parent)
    , owner(qobject_cast<PinIconWidget*>(parent))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void PinIconView::setImage(const QString& path)
{
    IconImage::load(image, path);
}

void PinIconView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && owner)
        owner->togglePinned();
}

void PinIconView::paintEvent(QPaintEvent*)
{
    IconImage::paint(viewport(), image);
}
