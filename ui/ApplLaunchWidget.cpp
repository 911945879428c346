/*
 * Shows one editor's name and version and, on a left press, checks that its executable exists and
 * starts it through the launcher. Either failure ends in a modal warning; the finished signal
 * follows whatever the outcome. The launcher must be set before the first press, as its pointer
 * starts out null.
 */
#include "ApplLaunchWidget.h"
#include "ui_ApplLaunchWidget.h"

#include <QMessageBox>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include "launcher/ProcessLauncher.h"

ApplLaunchWidget::ApplLaunchWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::ApplLaunchWidget)
{
    ui->setupUi(this);
}

ApplLaunchWidget::~ApplLaunchWidget()
{
    delete ui;
}

void ApplLaunchWidget::setLauncher(ProcessLauncher* launcher)
{
    // Borrowed, not owned: the destructor deletes only the ui object.
    this->launcher = launcher;
}

void ApplLaunchWidget::setEditorInfo(EditorInfo editorInfo)
{
    applName = editorInfo.getApplName();
    versionLabel = editorInfo.getVersionLabel();
    executablePath = editorInfo.getPath();
    ui->labelApplType->setText(applName);
    ui->labelApplVersion->setText(versionLabel);
}

void ApplLaunchWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    {
        // The inner block restores the flag before the signal goes out, so a directly connected
        // slot that asks isLaunching() already gets false.
        const QScopedValueRollback<bool> running(launching, true);
        launchEditor();
    }
    emit signalLaunchFinished();
}

void ApplLaunchWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void ApplLaunchWidget::launchEditor()
{
    // Looked up at each press, since the file can vanish after setEditorInfo() stored its path.
    if (!launcher->fileExists(executablePath)) {
        showWarning(tr("Editor can not be found.\nPlease add an editor on the application "
                       "screen.\n\n%1")
                        .arg(versionLabel));
        return;
    }
    if (launcher->openFileByApplication(QString(), executablePath))
        return;
    showWarning(tr("Failed to start the editor ver. %1.\n\nPlease install the editor of the "
                   "displayed version again.")
                    .arg(versionLabel));
}

void ApplLaunchWidget::showWarning(const QString& text)
{
    QMessageBox::warning(this, QCoreApplication::applicationName(), text, QMessageBox::Ok);
}
