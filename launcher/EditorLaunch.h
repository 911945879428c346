#pragma once

#include <QList>
#include <QString>

#include "core/EditorInfo.h"

class ProcessLauncher;

// Services of the application object for the preferences dialog, the launch buttons, the
// version lists and the package flows, and two start-up stages.
namespace EditorLaunch {
bool getAllowAllVersions(ProcessLauncher& launcher, bool& allowAllVersions);
bool setAllowAllVersions(ProcessLauncher& launcher, bool allowAllVersions);
bool getLocale(ProcessLauncher& launcher, QString& locale);
bool setLocale(ProcessLauncher& launcher, const QString& locale);
bool getLauncherInfo(ProcessLauncher& launcher, QString& name, QString& version);
bool getLauncherVersion(ProcessLauncher& launcher);
QList<EditorInfo> getInstalledEditorList(ProcessLauncher& launcher);
void setCurrentEditorInfo(ProcessLauncher& launcher, const EditorInfo& version);
void unsetCurrentEditorInfo(ProcessLauncher& launcher);
bool saveCurrentEditorInfo(ProcessLauncher& launcher);
// change names what is saved for the user, should a save made later in the main window fail
// (see ProcessLauncher::saveState).
bool saveSettings(ProcessLauncher& launcher, const QString& change = QString());
} // namespace EditorLaunch
