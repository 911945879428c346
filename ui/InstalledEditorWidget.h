#pragma once

#include <QList>
#include <QWidget>

#include "core/ApplUpdateInfo.h"
#include "core/EditorInfo.h"
#include "ui/DeferredRebuild.h"

namespace Ui {
class InstalledEditorWidget;
}
class ProcessLauncher;
class VersionDescWidget;

// The application-management page: one row per installed editor version, the news of a newer
// release and the install button.
class InstalledEditorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit InstalledEditorWidget(QWidget* parent = nullptr);
    ~InstalledEditorWidget() override;

    void setLauncher(ProcessLauncher* launcher);
    // Rebuilds the rows and the messages, once the flows of the rows have ended.
    void refresh();
    void setVersionDesc(const QList<EditorInfo>& versions);
    void showVersionMessages(bool recentFound, const ApplUpdateInfo& recent, bool listEmpty);
    void clearRows();

public slots:
    void currentRowChanged(int row);
    void currentEditorInfoUpdated();
    void pinnedVersionInfoUpdated();
    void refreshButtonClicked();
    void installationConfirmed();

private:
    void connectSignals();
    void rebuild();

    Ui::InstalledEditorWidget* ui;
    ProcessLauncher* launcher = nullptr;
    QList<VersionDescWidget*> rows;
    DeferredRebuild deferredRebuild;
};
