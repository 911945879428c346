#pragma once

#include <QGraphicsView>
#include <QImage>
#include <QString>

// One picture of the update-status icon, drawn scaled into the view.
class StatusIconView : public QGraphicsView
{
public:
    explicit StatusIconView(QWidget* parent = nullptr);

    void setImage(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image;
};
