#pragma once

#include <QWidget>

namespace Ui {
class PinIconWidget;
}

// The pin icon of a version row: the pinned or the unpinned picture, one of them visible.
class PinIconWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PinIconWidget(QWidget* parent = nullptr);
    ~PinIconWidget() override;

    // Shows the state without a signal.
    void setPinned(bool pinned);
    // Flips the picture first, then tells the new state.
    void togglePinned();

signals:
    void signalIconPinned(bool b);

private:
    Ui::PinIconWidget* ui;
};
