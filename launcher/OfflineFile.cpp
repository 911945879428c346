#include "OfflineFile.h"

#include <QDir>
#include <QFileInfo>

#include "core/LogWriter.h"
#include "core/TextFileReader.h"
#include "core/TextFileWriter.h"
#include "core/Utility.h"
#include "launcher/ProcessLauncher.h"
#include "net/OfflineFileManager.h"

namespace OfflineFile {

OfflineFileInfo getOfflineFileInfo(ProcessLauncher* launcher, const QString& url)
{
    return launcher->getOfflineFileManager()->findOfflineFileInfo(url);
}

OfflineFileInfo createOfflineFileInfo(ProcessLauncher* launcher, const QString& url)
{
    OfflineFileManager* manager = launcher->getOfflineFileManager();
    // Held until the index is written: the number is the next free one in what other runs have
    // stored, and no other run takes it meanwhile. One of them may have numbered this address.
    const OfflineFileManager::Edit edit(*manager);
    const OfflineFileInfo stored = manager->findOfflineFileInfo(url);
    if (stored.getSerialNo() > 0)
        return stored;
    // The entry goes in with number 0 and comes back as the manager has numbered it.
    OfflineFileInfo info = manager->appendOfflineFileInfo(OfflineFileInfo(0, url));
    launcher->writeLog(
        QStringLiteral("OfflineFile::createOfflineFileInfo: %1").arg(manager->getMessage()));
    if (launcher->updateOfflineFileInfo()) {
        launcher->writeLog(
            QStringLiteral("OfflineFile::createOfflineFileInfo: %1").arg(manager->getMessage()));
        return info;
    }
    launcher->writeLog(
        QStringLiteral("OfflineFile::createOfflineFileInfo: %1").arg(manager->getErrorMessage()));
    // An entry that could not be stored must not name a file: with number 0, getOfflineFileName()
    // gives an empty path, and saveOfflineFile() stops before it writes a copy that the stored
    // index does not list.
    info.setSerialNo(0);
    return info;
}

QString getOfflineFileName(ProcessLauncher* launcher, const OfflineFileInfo& info)
{
    if (info.getSerialNo() <= 0) {
        launcher->writeLog(QStringLiteral(
            "OfflineFile::getOfflineFileName: Failed to retrieve offline file name."));
        return QString();
    }
    const QString folder = launcher->getLauncherDataFolder();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    // The number is padded to eight digits, so entry 12 is the file 00000012.html.
    const QString path
        = QStringLiteral("%1/%2.html").arg(folder, formatZeroPadded(info.getSerialNo(), 8));
    // A copy is only ever a plain file of ours inside the folder: a link placed there would
    // lead reads and writes elsewhere.
    if (QFileInfo(path).isSymLink()) {
        launcher->writeLog(
            QStringLiteral("OfflineFile::getOfflineFileName: Ignored a link: %1").arg(path));
        return QString();
    }
    return path;
}

bool saveOfflineFile(ProcessLauncher* launcher, const QString& url, const QString& contents)
{
    OfflineFileInfo info = getOfflineFileInfo(launcher, url);
    if (info.getSerialNo() <= 0)
        info = createOfflineFileInfo(launcher, url);
    const QString path = getOfflineFileName(launcher, info);
    if (path.isEmpty())
        return false;
    TextFileWriter writer(path);
    if (writer.updateFile(contents))
        return true;
    launcher->writeLog(
        QStringLiteral("OfflineFile::saveOfflineFile: Failed to save contents: URL[%1] file[%2]")
            .arg(LogWriter::shortened(url), path));
    return false;
}

QString restoreOfflineFile(ProcessLauncher* launcher, const QString& url)
{
    const OfflineFileInfo info = getOfflineFileInfo(launcher, url);
    if (info.getSerialNo() <= 0) {
        launcher->writeLog(QStringLiteral(
            "OfflineFile::restoreOfflineFile: Failed to retrieve OfflineFileInfo: URL[%1]")
                               .arg(LogWriter::shortened(url)));
        return QString();
    }
    const QString path = getOfflineFileName(launcher, info);
    if (path.isEmpty())
        return QString();
    TextFileReader reader(path);
    if (!reader.read()) {
        launcher->writeLog(
            QStringLiteral("OfflineFile::restoreOfflineFile: Failed to read contents from "
                           "offline file: URL[%1] file[%2]")
                .arg(LogWriter::shortened(url), path));
        return QString();
    }
    launcher->writeLog(QStringLiteral(
        "OfflineFile::restoreOfflineFile: Contents is read from offline file: URL[%1] file[%2]")
                           .arg(LogWriter::shortened(url), path));
    return reader.getContents();
}

} // namespace OfflineFile
