#pragma once

#include <QWidget>

#include "core/EditorInfo.h"

namespace Ui {
class UpdateStatusWidget;
}
class ProcessLauncher;

// The update mark of a version row: checked while the server offers a newer patch release.
class UpdateStatusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit UpdateStatusWidget(QWidget* parent = nullptr);
    ~UpdateStatusWidget() override;

    void setLauncher(ProcessLauncher* launcher);
    void setEditorInfo(const EditorInfo& version);

private:
    Ui::UpdateStatusWidget* ui;
    ProcessLauncher* launcher = nullptr;
};
