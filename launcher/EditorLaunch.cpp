#include "EditorLaunch.h"

#include "core/ApplInfo.h"
#include "core/LauncherInfo.h"
#include "core/Registry.h"
#include "launcher/ProcessLauncher.h"

namespace EditorLaunch {

bool getAllowAllVersions(ProcessLauncher& launcher, bool& allowAllVersions)
{
    launcher.getApplInfo()->getAllowAllVersions(allowAllVersions);
    return true;
}

bool setAllowAllVersions(ProcessLauncher& launcher, bool allowAllVersions)
{
    launcher.getApplInfo()->setAllowAllVersions(allowAllVersions);
    return saveSettings(launcher, ProcessLauncher::tr("Apply the preferences"));
}

bool getLocale(ProcessLauncher& launcher, QString& locale)
{
    launcher.getApplInfo()->getLocale(locale);
    return true;
}

bool setLocale(ProcessLauncher& launcher, const QString& locale)
{
    launcher.getApplInfo()->setLocale(locale);
    return saveSettings(launcher, ProcessLauncher::tr("Apply the preferences"));
}

bool getLauncherInfo(ProcessLauncher& launcher, QString& name, QString& version)
{
    const LauncherInfo& info = launcher.getApplInfo()->launcherInfo;
    name = info.getApplName();
    version = info.getVersion();
    return true;
}

// Refreshes launcherInfo from the registry and saves it; the version itself is read afterwards
// with getLauncherInfo. With no launcher registered it returns false and leaves launcherInfo as it
// was.
bool getLauncherVersion(ProcessLauncher& launcher)
{
    const QList<EditorInfo> launchers
        = launcher.getRegistry()->getInstalledVersionList(QStringLiteral("launcher"));
    if (launchers.isEmpty()) {
        launcher.writeLog(
            QStringLiteral("EditorLaunch::getLauncherVersion: No version info in registry."));
        return false;
    }
    // The first in the catalogue's order, not the newest.
    const EditorInfo& first = launchers.first();
    ApplInfo* applInfo = launcher.getApplInfo();
    applInfo->launcherInfo = LauncherInfo(
        first.getApplName(), first.getVersion(), first.getPath(), first.getUninstallerPath());
    launcher.writeLog(QStringLiteral("EditorLaunch::getLauncherVersion: Current %1 Version %2: %3")
                          .arg(QStringLiteral("launcher"), applInfo->launcherInfo.getVersion(),
                              applInfo->launcherInfo.getPath()));
    applInfo->writeLauncherInfo(applInfo->launcherInfo);
    return saveSettings(launcher);
}

// Splitting after the sort keeps the descending order within both groups: versions 3, 2 and 1 with
// only 2 pinned come back as 2, 3, 1.
QList<EditorInfo> getInstalledEditorList(ProcessLauncher& launcher)
{
    QList<EditorInfo> editors
        = launcher.getRegistry()->getInstalledVersionList(QStringLiteral("editor"));
    sortByVersionDescending(editors);
    QList<EditorInfo> pinned;
    QList<EditorInfo> others;
    const ApplInfo* applInfo = launcher.getApplInfo();
    for (const EditorInfo& editor : qAsConst(editors))
        (applInfo->isPinnedVersion(editor) ? pinned : others).append(editor);
    return pinned + others;
}

// Only installed entries of the selected type are searched. Without a match the earlier selection
// and current editor both stay, and the log line reports that earlier editor.
void setCurrentEditorInfo(ProcessLauncher& launcher, const EditorInfo& version)
{
    ApplInfo* applInfo = launcher.getApplInfo();
    const QString type = applInfo->selectedApplType;
    for (const EditorInfo& installed : launcher.getRegistry()->getInstalledVersionList(type)) {
        if (!installed.isSameVersion(version))
            continue;
        // The selection keeps the caller's object, while the current editor takes the registry's
        // entry, so its path is the registered one.
        applInfo->selectedVersions[type] = version;
        applInfo->currentEditor = installed;
        break;
    }
    const EditorInfo& current = applInfo->currentEditor;
    launcher.writeLog(
        QStringLiteral("EditorLaunch::setCurrentEditorInfo: Current %1 %2 Version %3: %4")
            .arg(current.getApplType(), current.getEdition(), current.getVersion(),
                current.getPath()));
}

void unsetCurrentEditorInfo(ProcessLauncher& launcher)
{
    ApplInfo* applInfo = launcher.getApplInfo();
    // Only the selected type is cleared; the selections of other types remain.
    applInfo->selectedVersions[applInfo->selectedApplType] = EditorInfo();
    applInfo->currentEditor = EditorInfo();
    launcher.writeLog(QStringLiteral("EditorLaunch::unsetCurrentEditorInfo:"));
}

bool saveCurrentEditorInfo(ProcessLauncher& launcher)
{
    ApplInfo* applInfo = launcher.getApplInfo();
    const EditorInfo& current = applInfo->currentEditor;
    applInfo->writeEditorInfo(current);
    applInfo->writeSelectedVersionInfo();
    return saveSettings(launcher,
        current.isEmpty() ? ProcessLauncher::tr("Clear the default editor")
                          : ProcessLauncher::tr("Make %1 ver %2 the default editor")
                                .arg(current.getApplName(), current.getVersionLabel()));
}

bool saveSettings(ProcessLauncher& launcher, const QString& change)
{
    return launcher.saveState(QStringLiteral("EditorLaunch::saveSettings: %1"), change);
}

} // namespace EditorLaunch
