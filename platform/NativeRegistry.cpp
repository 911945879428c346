#include "NativeRegistry.h"

#include "platform/PlatformSettings.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {
// The folder of the private copy that one settings object reads; a child of that object, so
// the copy is removed only after the object is gone.
class SnapshotFolder : public QObject
{
public:
    SnapshotFolder()
        : dir(QDir::tempPath() + QStringLiteral("/zarmot-registry-XXXXXX"))
    {
    }

    // A copy of the file under a path that this process has never used before, or the empty
    // text when no copy can be made. A missing file gives a path where no file is.
    QString copyOf(const QString& source) const
    {
        static QAtomicInteger<quint64> serial;
        if (!dir.isValid())
            return QString();
        const QString copy = dir.filePath(QStringLiteral("%1.ini").arg(++serial));
        if (QFile::exists(source) && !QFile::copy(source, copy))
            return QString();
        return copy;
    }

private:
    QTemporaryDir dir;
};
} // namespace

const QString NativeRegistry::UninstallKey = QStringLiteral(
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
const QString NativeRegistry::InternetSettingsKey = QStringLiteral(
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\");

std::unique_ptr<QSettings> NativeRegistry::open(const QString& keyPath)
{
    // QSettings keeps every INI file it has parsed in a process-wide cache and trusts an entry
    // while the file's size and modification time are unchanged, so an installer that rewrites
    // the file within the time stamp's granularity, keeping its size, would go unseen. A copy
    // under a fresh name is always parsed anew.
    const QString original = filePath(keyPath);
    auto folder = std::make_unique<SnapshotFolder>();
    const QString copy = folder->copyOf(original);
    auto settings
        = std::make_unique<QSettings>(copy.isEmpty() ? original : copy, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    folder.release()->setParent(settings.get());
    return settings;
}

QString NativeRegistry::filePath(const QString& keyPath)
{
    QString relative = keyPath;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (relative.endsWith(QLatin1Char('/')))
        relative.chop(1);
    return PlatformSettings::registryDir() + QLatin1Char('/') + relative + QStringLiteral(".ini");
}

QString NativeRegistry::readText(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}
