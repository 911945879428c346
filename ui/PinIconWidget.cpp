/*
 * Holds two pictures and shows one of them; which one is hidden is the only record of the pin
 * state.
 */
#include "PinIconWidget.h"
#include "ui_PinIconWidget.h"

PinIconWidget::PinIconWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::PinIconWidget)
{
    ui->setupUi(this);
    ui->pinIconView->setImage(QStringLiteral(":/icons/pin.png"));
    ui->noPinIconView->setImage(QStringLiteral(":/icons/nopin.png"));
    ui->pinIconView->hide();
    ui->noPinIconView->show();
}

PinIconWidget::~PinIconWidget()
{
    delete ui;
}

void PinIconWidget::setPinned(bool pinned)
{
    ui->pinIconView->setVisible(pinned);
    ui->noPinIconView->setVisible(!pinned);
}

void PinIconWidget::togglePinned()
{
    // isHidden reads the picture's own flag, unlike isVisible, which is false whenever an ancestor
    // is not shown.
    const bool pinned = ui->pinIconView->isHidden();
    setPinned(pinned);
    emit signalIconPinned(pinned);
}
