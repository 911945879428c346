#pragma once

#include <QString>
#include <QWidget>

#include "core/EditorInfo.h"

class ProcessLauncher;
class QMouseEvent;

namespace Ui {
class ApplLaunchWidget;
}

// One launch button: the name and version label of an installed editor version; a left press
// starts that editor without a project.
class ApplLaunchWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ApplLaunchWidget(QWidget* parent = nullptr);
    ~ApplLaunchWidget() override;

    void setLauncher(ProcessLauncher* launcher);
    void setEditorInfo(EditorInfo editorInfo);
    // A launch may wait in a warning box, whose event loop delivers other events: while it
    // runs, the list must neither destroy this row nor the box on it.
    bool isLaunching() const { return launching; }

signals:
    void signalLaunchFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // Qt turns a double-click into a second press by default, which would start the editor a
    // second time; the first press has done all there is to do.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void launchEditor();
    void showWarning(const QString& text);

    Ui::ApplLaunchWidget* ui;
    ProcessLauncher* launcher = nullptr;
    QString applName;
    QString versionLabel;
    QString executablePath;
    bool launching = false;
};
