#pragma once

#include <QWidget>

#include "core/EditorInfo.h"

namespace Ui {
class VersionDescWidget;
}
class DeferredRebuild;
class PackageManager;
class ProcessLauncher;

// One installed editor version on the application-management page: its name and label, the
// default mark, the pin icon, the update mark and a context menu of its flows.
class VersionDescWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VersionDescWidget(QWidget* parent = nullptr);
    ~VersionDescWidget() override;

    // The page's rebuild, held back while a flow of this row runs.
    void setPageRebuild(DeferredRebuild* rebuild);
    void setLauncher(ProcessLauncher* launcher);
    void connectSignals();
    void setEditorInfo(EditorInfo version);
    void showActionMenu();

public slots:
    void actionPinned();
    void actionDefault();
    void actionUpdate();
    void actionHistory();
    void actionUninstall();
    void radioClicked(bool b);
    void iconPinned(bool b);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void requestDefault(bool checked);

    Ui::VersionDescWidget* ui;
    ProcessLauncher* launcher = nullptr;
    PackageManager* packageManager = nullptr;
    bool wasDefault;
    DeferredRebuild* pageRebuild = nullptr;
};
