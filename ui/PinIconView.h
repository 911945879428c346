#pragma once

#include <QGraphicsView>
#include <QImage>
#include <QString>

class PinIconWidget;

// One picture of the pin icon, drawn scaled into the view; a left press flips the pin.
class PinIconView : public QGraphicsView
{
public:
    explicit PinIconView(QWidget* parent = nullptr);

    void setImage(const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image;
    PinIconWidget* owner;
};
