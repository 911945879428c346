#include "ApplLauncher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "platform/PlatformSettings.h"
#include "resources/Resources.h"

namespace {
const QString MacTarget = QStringLiteral("macosx");
const QString MacSupportFolder = QStringLiteral("/Library/Application Support/Pelmar");

QString genericDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}
} // namespace

ApplLauncher::ApplLauncher(int& argc, char** argv)
    : QApplication(argc, argv)
    , targetSystemName(PlatformSettings::targetSystemName())
{
    initResources();
    // The folder depends on targetSystemName, which the initialiser list has set by now, and it is
    // created before the log is pointed into it.
    const QString folder = getLauncherDataFolder();
    ensureFolder(folder);
    // Unless a name was set before this point, Qt gives the executable's name here.
    logWriter.setLogFile(folder, QCoreApplication::applicationName());
}

ApplLauncher::~ApplLauncher() = default;

void ApplLauncher::writeLog(const QString& message)
{
    logWriter.writeLog(message);
}

QString ApplLauncher::getTargetSystemName() const
{
    return targetSystemName;
}

bool ApplLauncher::openFileByApplication(const QString& filePath, const QString& executablePath)
{
    if (executablePath.isEmpty())
        return false;
    // The file checked is the file started: a bare name is the file of the working folder, as
    // the check takes it, never a program of that name found on PATH. The path is not cleaned,
    // since after a link ".." leads where the system takes it, not where the text points.
    const QString program = QDir::current().absoluteFilePath(executablePath);
    if (!QFile::exists(program))
        return false;
    if (isMacTarget()) {
        QStringList arguments { QStringLiteral("-a"), program };
        if (!filePath.isEmpty())
            arguments.append(filePath);
        const QString command = QStringLiteral("/usr/bin/open");
        const QString line = QStringLiteral("%1 %2").arg(command, arguments.join(QLatin1Char(' ')));
        if (QProcess::execute(command, arguments) == 0) {
            logWriter.writeLog(
                QStringLiteral("ApplLauncher::openFileByApplication: Command[%1]").arg(line));
            return true;
        }
        logWriter.writeLog(
            QStringLiteral("ApplLauncher::openFileByApplication: Failed to execute command[%1]")
                .arg(line));
        return false;
    }
    // The program and its one argument go to the process separately: a project path is never
    // split or interpreted, whatever quotes or spaces it holds.
    const QStringList arguments = filePath.isEmpty() ? QStringList() : QStringList { filePath };
    if (QProcess::startDetached(program, arguments))
        return true;
    const QString command = QStringLiteral("\"%1\" \"%2\"").arg(program, filePath);
    logWriter.writeLog(QStringLiteral(
        "ApplLauncher::openFileByApplication: Failed to open file(QProcess::startDetached): %1")
                           .arg(command));
    return false;
}

// On macOS this is the folder of the running executable, apart from the state folder; elsewhere
// the two are the same.
QString ApplLauncher::getLauncherDataFolder() const
{
    if (isMacTarget())
        return QCoreApplication::applicationDirPath();
    return genericDataFolder() + QStringLiteral("/Pelmar/ZarmotLauncher");
}

QString ApplLauncher::getStateFolder() const
{
    if (isMacTarget())
        return MacSupportFolder;
    return genericDataFolder() + QStringLiteral("/Pelmar/ZarmotLauncher");
}

// On macOS this is the state folder itself; elsewhere it is one level above, so a change to either
// path has to keep the other in mind.
QString ApplLauncher::getCatalogueFolder() const
{
    if (isMacTarget())
        return MacSupportFolder;
    return genericDataFolder() + QStringLiteral("/Pelmar");
}

bool ApplLauncher::isMacTarget() const
{
    return targetSystemName == MacTarget;
}

bool ApplLauncher::ensureFolder(const QString& path)
{
    // A plain file at the path does not pass as a folder: exists() is false of it, and mkpath then
    // fails.
    return QDir(path).exists() || QDir().mkpath(path);
}
