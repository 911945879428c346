/*
 * Chains modal dialogs with calls to the updater, the registry and the stored choices to act on an
 * editor version. Installing and updating share installRelease, which leads from the download
 * information through the history dialog to the installer; updating and uninstalling then settle
 * the default and the pin through passChoicesTo. The launcher must be set before any flow, and so
 * must the editor, except for installEditor, which is told its version. Steps run in nested event
 * loops, so a flow returns only after its last box is closed.
 */
#include "PackageManager.h"

#include <QMessageBox>
#include <QWidget>

#include "core/ApplInfo.h"
#include "core/Registry.h"
#include "core/ScreenInfo.h"
#include "launcher/ApplUpdater.h"
#include "launcher/EditorLaunch.h"
#include "launcher/ProcessLauncher.h"
#include "ui/DownloadDialog.h"
#include "ui/UpdateHistoryWidget.h"

namespace {
// Passed through showHistoryDialog to UpdateHistoryWidget::setup as plain numbers, so a change
// here has to be matched there.
const int UpdateMode = 1;
const int InstallMode = 2;
const int ShowMode = 3;
} // namespace

// The widget serves twice: as QObject parent it deletes this object with itself, and it is the
// parent of every box and dialog opened here.
PackageManager::PackageManager(QWidget* parent)
    : QObject(parent)
    , parentWidget(parent)
{
}

void PackageManager::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
}

void PackageManager::setEditorInfo(const EditorInfo& version)
{
    this->version = version;
}

bool PackageManager::isDefault() const
{
    return launcher->getApplInfo()->isSelectedVersion(version);
}

bool PackageManager::isPinned() const
{
    return launcher->getApplInfo()->isPinnedVersion(version);
}

void PackageManager::setDefault(bool on)
{
    // Switching off clears the current default without comparing it to the own version, so callers
    // should ask isDefault first if that matters.
    if (on)
        EditorLaunch::setCurrentEditorInfo(*launcher, version);
    else
        EditorLaunch::unsetCurrentEditorInfo(*launcher);
    // The signal depends on the save: when it fails, the pages are not told of a change.
    if (EditorLaunch::saveCurrentEditorInfo(*launcher))
        launcher->getApplInfo()->emitSignalCurrentEditorInfoUpdated();
}

void PackageManager::setPinned(bool on)
{
    const bool saved
        = on ? launcher->addPinnedVersionInfo(version) : launcher->deletePinnedVersionInfo(version);
    if (saved)
        launcher->getApplInfo()->emitSignalPinnedVersionInfoUpdated();
}

// The parameter hides the member of the same name: in here version is the text of the release to
// fetch, not the editor this object stands for.
void PackageManager::installEditor(const QString& version)
{
    if (!isNetworkAvailable(
            QStringLiteral("PackageManager::installEditor: network is not available."),
            tr("Network is not available.\nCannot install.\n\nCheck network settings.")))
        return;
    QString applName, versionLabel;
    if (!installRelease(InstallMode, version, applName, versionLabel))
        return;
    // Answering No holds back only the signal; whatever the installer did stays done.
    if (confirm(tr("Are you finished to install %1 ver %2 ?").arg(applName, versionLabel)))
        launcher->getScreenInfo()->emitSignalInstallationConfirmed();
}

void PackageManager::updateEditor()
{
    if (!isNetworkAvailable(
            QStringLiteral("PackageManager::updateEditor: network is not available."),
            tr("Network is not available.\nCannot update.\n\nCheck network settings.")))
        return;
    ApplUpdater* updater = launcher->getApplUpdater();
    // Looked up from the stored editor; an empty result ends the flow before any download
    // information is requested.
    const ApplUpdateInfo found = updater->getUpdatingVersionInfo(version);
    if (found.isEmpty()) {
        QMessageBox::information(parentWidget, tr("Information"),
            tr("This is recent release version."), QMessageBox::Ok);
        return;
    }
    QString applName, versionLabel;
    if (!installRelease(UpdateMode, found.getVersion(), applName, versionLabel))
        return;
    // The old version is touched only after its successor's installer was accepted. Without an
    // uninstaller path the flow stops here, with the default and the pin still on the old version.
    const QString uninstaller = version.getUninstallerPath();
    if (uninstaller.isEmpty()) {
        showCritical(tr("Error"),
            tr("Path not found: uninstaller of %1 ver %2")
                .arg(version.getApplName(), version.getVersion()));
        return;
    }
    const QString described = QStringLiteral("%1 ver %2 uninstaller_path: %3")
                                  .arg(version.getApplName(), version.getVersion(), uninstaller);
    launcher->writeLog(QStringLiteral("PackageManager::updateEditor: ") + described);
    // The new version is in place: a failed removal of the old one is only logged.
    if (!updater->openUninstallerFile(uninstaller, true)) {
        launcher->writeLog(
            QStringLiteral("PackageManager::updateEditor: failed in openUninstallerFile. ")
            + described);
    }
    // A default that names a removed version would fail every project opened from the command
    // line, and a pin of it would pin nothing.
    const EditorInfo replacement = installedVersion(found.getVersion());
    // The registry decides, not the installer's start. If 3.0 is the default and 3.1 was fetched,
    // the default moves only when a 3.1 of the same type and edition is found; otherwise it stays
    // on 3.0.
    if (!replacement.isEmpty())
        passChoicesTo(replacement);
    if (confirm(tr("Are you finished to update %1 ver %2 ?").arg(applName, versionLabel)))
        launcher->getScreenInfo()->emitSignalInstallationConfirmed();
}

void PackageManager::uninstallEditor()
{
    const QString name = version.getApplName();
    const QString number = version.getVersion();
    const QString uninstaller = version.getUninstallerPath();
    // Checked before the question, so the user is not asked to confirm a removal that has nothing
    // to run.
    if (uninstaller.isEmpty()) {
        showCritical(tr("Error"), tr("Path not found: uninstaller of %1 ver %2").arg(name, number));
        return;
    }
    launcher->writeLog(
        QStringLiteral("VersionDescWidget::actionUninstall: %1 ver %2 uninstaller_path: %3")
            .arg(name, number, uninstaller));
    if (!confirm(tr("Are you sure to uninstall %1 ver %2 ?").arg(name, number)))
        return;
    // Unlike in updateEditor, a failure ends the flow with a box: no successor was installed, and
    // the choices are still untouched.
    if (!launcher->getApplUpdater()->openUninstallerFile(uninstaller, true)) {
        showCritical(tr("Error"), tr("Failed to start uninstaller of %1 ver %2").arg(name, number));
        return;
    }
    // A user can cancel an uninstaller, so the default and the pin are dropped only once the
    // registry no longer finds this number; the empty entry stands for no successor.
    if (installedVersion(number).isEmpty())
        passChoicesTo(EditorInfo());
    if (confirm(tr("Are you finished to uninstall %1 ver %2 ?").arg(name, number)))
        launcher->getScreenInfo()->emitSignalInstallationConfirmed();
}

void PackageManager::showHistory()
{
    showHistoryDialog(ShowMode, version.getApplName(), version.getVersionLabel());
}

// For the label 5.2 the address ends in "?p=t?i=a#5.2". The mode is only handed on to the dialog;
// what follows its result is up to the caller.
int PackageManager::showHistoryDialog(
    int mode, const QString& applName, const QString& versionLabel)
{
    // The fragment scrolls the page to the version's entry.
    const QString address
        = launcher->getApplInfo()->getUrl(QStringLiteral("editor_history_web"), QString())
        + QStringLiteral("?p=t?i=a") + QLatin1Char('#') + versionLabel;
    UpdateHistoryWidget dialog(parentWidget);
    dialog.setLauncher(launcher);
    dialog.setup(mode, applName, versionLabel, address);
    return dialog.exec();
}

bool PackageManager::isNetworkAvailable(const QString& logLine, const QString& text)
{
    if (launcher->getNetworkAccessHelper().isNetworkAvailable())
        return true;
    launcher->writeLog(logLine);
    showCritical(tr("error"), text);
    return false;
}

// The name and label come back through the references, and the callers read them only after true.
// False covers missing download information, a rejected history dialog and an installer that was
// not run, of which only the first is reported by a box here.
bool PackageManager::installRelease(
    int mode, const QString& version, QString& applName, QString& versionLabel)
{
    QString url, fileName;
    if (!launcher->getApplUpdater()->getEditorDownloadInfo(
            version, applName, versionLabel, url, fileName)) {
        showCritical(
            tr("Error"), tr("Failed to detect download url.\n\nPlease try again after a while."));
        return false;
    }
    const QString address = installerUrl(url);
    // Zero is QDialog::Rejected: the user turned the release down, so nothing is downloaded.
    if (showHistoryDialog(mode, applName, versionLabel) == 0)
        return false;
    return runInstaller(address, fileName);
}

bool PackageManager::runInstaller(const QString& url, const QString& fileName)
{
    DownloadDialog dialog(true, parentWidget);
    dialog.setLauncher(launcher);
    if (!dialog.startDownload(url, fileName))
        return false;
    // exec blocks until the dialog closes, which is what lets the callers look up the installed
    // version right afterwards.
    return dialog.exec() == QDialog::Accepted;
}

EditorInfo PackageManager::installedVersion(const QString& number) const
{
    // Only the number is replaced in the search entry; type and edition stay those of the stored
    // editor, so its successor is sought within the same line.
    return launcher->getRegistry()->findVersion(
        EditorInfo(version.getApplType(), version.getEdition(), number));
}

void PackageManager::passChoicesTo(const EditorInfo& replacement)
{
    // Told at once, as the default and pin flows tell it, so that the pages do not go on showing
    // the removed version as the default or pinned one when the closing question is answered No.
    ApplInfo* applInfo = launcher->getApplInfo();
    // Both tests compare with the own version, so a default or pin that names another version is
    // left alone.
    if (isDefault()) {
        if (replacement.isEmpty())
            EditorLaunch::unsetCurrentEditorInfo(*launcher);
        else
            EditorLaunch::setCurrentEditorInfo(*launcher, replacement);
        if (EditorLaunch::saveCurrentEditorInfo(*launcher))
            applInfo->emitSignalCurrentEditorInfoUpdated();
    }
    // The old pin goes first, and the successor is added only after that worked. The signal is
    // sent even if adding fails, since the removal alone has changed the list.
    if (isPinned() && launcher->deletePinnedVersionInfo(version)) {
        if (!replacement.isEmpty())
            launcher->addPinnedVersionInfo(replacement);
        applInfo->emitSignalPinnedVersionInfoUpdated();
    }
}

bool PackageManager::confirm(const QString& text)
{
    // Escape or closing the box counts as No, which Qt makes the escape button of a Yes and No
    // pair.
    return QMessageBox::question(
               parentWidget, tr("Confirm"), text, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::No;
}

void PackageManager::showCritical(const QString& title, const QString& text)
{
    QMessageBox::critical(parentWidget, title, text, QMessageBox::Ok);
}

QString PackageManager::installerUrl(const QString& downloadUrl) const
{
    return launcher->getApplInfo()->getUrl(QStringLiteral("editor_installer_web"), downloadUrl);
}
