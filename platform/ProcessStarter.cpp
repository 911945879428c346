#include "ProcessStarter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

ProcessStarter::ProcessStarter(const QString& filePath)
    : filePath(filePath)
{
}

bool ProcessStarter::start(bool waitForExit)
{
    // An absolute program path, so that a bare name is never looked up in PATH. It is not
    // cleaned: after a link, ".." leads where the system takes it, to the file that was checked.
    const QString program = QDir::current().absoluteFilePath(filePath);
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(QFileInfo(program).path());
    // A program that reads its input must not hang the wait, nor take our terminal.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!waitForExit) {
        started = process.startDetached();
    } else {
        process.start(QIODevice::ReadOnly);
        started = process.waitForStarted(-1);
        if (started) {
            process.waitForFinished(-1);
            crashed = process.exitStatus() == QProcess::CrashExit;
            code = process.exitCode();
        }
    }
    if (!started)
        error = process.errorString();
    return started;
}

bool ProcessStarter::makeOwnerExecutable(const QString& filePath)
{
    if (!QFile::exists(filePath))
        return false;
    return QFile::setPermissions(filePath, QFile::permissions(filePath) | QFileDevice::ExeOwner);
}
