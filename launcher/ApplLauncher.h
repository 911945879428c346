#pragma once

#include <QApplication>
#include <QString>

#include "core/LogWriter.h"

// The application object's base: the target-system name, the log and the start of an editor.
class ApplLauncher : public QApplication
{
    Q_OBJECT

public:
    // argc is main's own variable: Qt keeps a reference to it for the application's life.
    ApplLauncher(int& argc, char** argv);
    ~ApplLauncher() override;

    void writeLog(const QString& message);
    QString getTargetSystemName() const;
    bool openFileByApplication(const QString& filePath, const QString& executablePath);

    // The launcher's own folder (log, offline copies), the folder of the state file and that of
    // the installed-applications mirror.
    QString getLauncherDataFolder() const;
    QString getStateFolder() const;
    QString getCatalogueFolder() const;
    bool isMacTarget() const;

    // Creates a folder and its missing parents; true when it exists afterwards.
    static bool ensureFolder(const QString& path);

private:
    QString targetSystemName;
    LogWriter logWriter;
};
