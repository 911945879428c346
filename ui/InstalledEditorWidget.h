#pragma once

#include <QWidget>

class ProcessLauncher;

class InstalledEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit InstalledEditorWidget(QWidget* parent = nullptr);
    ~InstalledEditorWidget() override;

    void setLauncher(ProcessLauncher* launcher);
    void refresh();

private:
    ProcessLauncher* launcher = nullptr;
};
