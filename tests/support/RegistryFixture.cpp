#include "RegistryFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

#include "StandInProgram.h"
#include "TestFiles.h"
#include "TestHome.h"
#include "core/ApplVersion.h"
#include "core/Utility.h"

namespace {
const QString Release = QStringLiteral("release");

bool replaceFile(const QString& path, const QByteArray& bytes)
{
    // On a fresh home the folders of the key do not exist yet, and QSaveFile does not make them.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no check here: QSaveFile remembers a failed write, and commit() then
    // returns false and leaves the old file as it was.
    file.write(bytes);
    return file.commit();
}

// The product's values by name, leaving out the empty ones.
QList<QPair<QString, QString>> values(const RegistryProduct& product)
{
    const QList<QPair<QString, QString>> all = {
        { QStringLiteral("DisplayName"), product.displayName },
        { QStringLiteral("AppType"), product.appType },
        { QStringLiteral("AppName"), product.appName },
        { QStringLiteral("AppEdition"), product.appEdition },
        { QStringLiteral("AppVersion"), product.appVersion },
        { QStringLiteral("EditorPath"), product.editorPath },
        { QStringLiteral("UninstallString"), product.uninstallString },
    };
    QList<QPair<QString, QString>> written;
    for (const auto& value : all) {
        if (!value.second.isEmpty())
            written.append(value);
    }
    return written;
}
} // namespace

RegistryFixture::RegistryFixture(const TestHome& home)
    : RegistryFixture(home.registryDir())
{
}

RegistryFixture::RegistryFixture(const QString& registryDir)
    : file(registryDir
        + QStringLiteral("/HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion/"
                         "Uninstall.ini"))
{
}

QString RegistryFixture::filePath() const
{
    return file;
}

RegistryProduct RegistryFixture::editor(const QString& version, const QString& edition)
{
    return product(QStringLiteral("Editor"),
        QStringLiteral("Zarmot Editor ") + getMajorMinor(version), version, edition);
}

RegistryProduct RegistryFixture::launcher(const QString& version, const QString& edition)
{
    return product(QStringLiteral("Launcher"), QStringLiteral("Zarmot Launcher"), version, edition);
}

RegistryProduct RegistryFixture::forVersion(const ApplVersion& version)
{
    return version.isLauncher() ? launcher(version.getVersion(), version.getEdition())
                                : editor(version.getVersion(), version.getEdition());
}

bool RegistryFixture::add(const RegistryProduct& product)
{
    return edit([&product](QSettings& settings) {
        // The old group goes first, or values that the new product leaves empty would survive from
        // the earlier entry.
        settings.remove(product.subkey);
        settings.beginGroup(product.subkey);
        for (const auto& value : values(product))
            settings.setValue(value.first, value.second);
        settings.endGroup();
    });
}

bool RegistryFixture::remove(const QString& subkey)
{
    return edit([&subkey](QSettings& settings) { settings.remove(subkey); });
}

bool RegistryFixture::writeRaw(const QByteArray& text)
{
    return replaceFile(file, text);
}

// Fails when the file does not exist yet, since there is no time to keep. Unlike writeRaw, it
// keeps the same file on disk instead of putting a new one in its place, so neither a new inode
// nor a new modification time shows the change.
bool RegistryFixture::rewriteKeepingTime(const QByteArray& text)
{
    const QByteArray path = QFile::encodeName(file);
    struct stat before;
    if (::stat(path.constData(), &before) != 0)
        return false;
    QFile target(file);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || target.write(text) != text.size())
        return false;
    // Closing flushes what is still buffered, and that write would move the modification time
    // again if it came after utimensat.
    target.close();
    // Access time first, then modification time, the order utimensat expects; both keep their
    // nanoseconds.
    const struct timespec times[2] = { before.st_atim, before.st_mtim };
    return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

bool RegistryFixture::clear()
{
    // A file that is already missing counts as success.
    return !QFile::exists(file) || QFile::remove(file);
}

// Stops at the first failure, leaving the products added so far in the file. Of two products with
// the same subkey, the later one stays.
bool RegistryFixture::replaceAll(const QList<RegistryProduct>& products)
{
    if (!clear())
        return false;
    for (const RegistryProduct& product : products) {
        if (!add(product))
            return false;
    }
    return true;
}

QByteArray RegistryFixture::iniText(const RegistryProduct& product)
{
    QByteArray text = '[' + product.subkey.toUtf8() + "]\n";
    for (const auto& value : values(product))
        text += value.first.toUtf8() + '=' + value.second.toUtf8() + '\n';
    return text;
}

// The quoted END_OF_GROUP keeps the shell from expanding "$" or backslashes in the values. The
// text must end in a line break, as iniText's does, so that the end marker stands on its own line.
QByteArray RegistryFixture::registeringCommands(const RegistryProduct& product) const
{
    const QByteArray ini = StandInProgram::quoted(file);
    // The group goes on a line of its own, however the file ended.
    return "printf '\\n' >> " + ini + "\ncat >> " + ini + " <<'END_OF_GROUP'\n" + iniText(product)
        + "END_OF_GROUP\n";
}

// Each line that starts with "[" decides anew whether to skip: it turns skipping on when it equals
// the wanted header and off for any other header. So the group's header and values drop out up to
// the next group. The result goes to a second file first, because redirecting awk's output onto
// its own input would empty the file before it was read; mv runs only if awk succeeded.
QByteArray RegistryFixture::unregisteringCommands(const QString& subkey) const
{
    const QByteArray ini = StandInProgram::quoted(file);
    const QByteArray group = StandInProgram::quoted(QLatin1Char('[') + subkey + QLatin1Char(']'));
    return "awk -v group=" + group + " '/^\\[/ { skip = ($0 == group) } !skip' " + ini + " > " + ini
        + ".new && mv " + ini + ".new " + ini;
}

RegistryProduct RegistryFixture::product(
    const QString& kind, const QString& name, const QString& version, const QString& edition)
{
    const QString type = kind.toLower();
    // The release edition adds no suffix to the subkey or the folder, yet it is still recorded in
    // AppEdition. For kind "Editor", version "1.2.03" and edition "inhouse", the subkey is
    // "ZarmotEditor_1.2.03_inhouse" and the folder "/opt/pelmar/zarmot-editor-1.2.03-inhouse".
    const QString otherEdition = edition == Release ? QString() : edition;
    const QString folder = QStringLiteral("/opt/pelmar/zarmot-%1-%2").arg(type, version)
        + (otherEdition.isEmpty() ? QString() : QLatin1Char('-') + otherEdition);
    RegistryProduct product;
    product.subkey = QStringLiteral("Zarmot%1_%2").arg(kind, version)
        + (otherEdition.isEmpty() ? QString() : QLatin1Char('_') + otherEdition);
    product.displayName = QStringLiteral("Pelmar Zarmot %1 %2").arg(kind, version);
    product.appType = type;
    product.appName = name;
    product.appEdition = edition;
    product.appVersion = version;
    product.editorPath = folder + QStringLiteral("/bin/zarmot-") + type;
    product.uninstallString = folder + QStringLiteral("/uninstall.sh");
    return product;
}

bool RegistryFixture::edit(const std::function<void(QSettings&)>& change)
{
    // QSettings caches a parsed file process-wide and may not notice a rewrite of the same size
    // within the same time stamp, so the change is made on a copy under a name never used before.
    static int serial = 0;
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    const QString copy = scratch.filePath(QStringLiteral("%1.ini").arg(++serial));
    // With no file yet, nothing is copied and QSettings starts out empty.
    if (QFile::exists(file) && !QFile::copy(file, copy))
        return false;
    {
        QSettings settings(copy, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        change(settings);
        // Writes the change out now, so that status() also covers a failed write and the copy is
        // complete before it is read back below.
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }
    return replaceFile(file, TestFiles::read(copy));
}
