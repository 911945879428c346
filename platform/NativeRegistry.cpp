#include "NativeRegistry.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PlatformSettings.h"
#include "platform/RegularFile.h"

namespace {
// An anonymous in-memory file holding one reading of a key's file. It has no name in any folder,
// so a killed process leaves nothing behind, and its contents are never synced to a disk. A child
// of the settings object that reads it, so the descriptor stays open as long as that object.
class Snapshot : public QObject
{
public:
    explicit Snapshot(const QByteArray& bytes)
        : fd(memfd_create("zarmot-registry", MFD_CLOEXEC))
    {
        if (fd < 0)
            return;
        if (!writeAll(bytes) || !stampUniquely()) {
            ::close(fd);
            fd = -1;
        }
    }

    ~Snapshot() override
    {
        if (fd >= 0)
            ::close(fd);
    }

    // The name under which the settings object opens the snapshot, empty when there is none.
    QString path() const { return fd < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(fd); }

private:
    bool writeAll(const QByteArray& bytes) const
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::write(fd, bytes.constData() + done, bytes.size() - done);
            if (written <= 0)
                return false;
            done += written;
        }
        return true;
    }

    // QSettings keeps every INI file it has parsed in a process-wide cache under its path, and
    // trusts an entry while the file's size and modification time are unchanged. Descriptor
    // numbers are reused, so a later snapshot may get the path of an earlier one with the same
    // size; a modification time that no earlier snapshot of this process had makes QSettings
    // parse it anew.
    bool stampUniquely() const
    {
        static QAtomicInteger<qint64> serial;
        const struct timespec times[2] = { { 0, UTIME_OMIT }, { ++serial, 0 } };
        return ::futimens(fd, times) == 0;
    }

    int fd;
};
} // namespace

const QString NativeRegistry::UninstallKey = QStringLiteral(
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
const QString NativeRegistry::InternetSettingsKey = QStringLiteral(
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\");

std::unique_ptr<const QSettings> NativeRegistry::open(const QString& keyPath)
{
    return settingsOf(contentsOf(keyPath), filePath(keyPath));
}

QByteArray NativeRegistry::contentsOf(const QString& keyPath)
{
    QFile file;
    if (RegularFile::open(file, filePath(keyPath), QIODevice::ReadOnly)
        != RegularFile::Outcome::Opened)
        return QByteArray();
    return file.readAll();
}

QString NativeRegistry::readFailure(const QString& keyPath)
{
    const QFileInfo file(filePath(keyPath));
    if (!file.exists() || file.isFile())
        return QString();
    return RegularFile::notRegularText(file.filePath());
}

std::unique_ptr<const QSettings> NativeRegistry::settingsOf(
    const QByteArray& contents, const QString& fallbackPath)
{
    auto snapshot = std::make_unique<Snapshot>(contents);
    const QString path = snapshot->path();
    auto settings
        = std::make_unique<QSettings>(path.isEmpty() ? fallbackPath : path, QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
    snapshot.release()->setParent(settings.get());
    return std::unique_ptr<const QSettings>(settings.release());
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
