#include "NativeRegistry.h"

#include "platform/PlatformSettings.h"

#include <QStringList>

const QString NativeRegistry::UninstallKey = QStringLiteral(
    "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
const QString NativeRegistry::InternetSettingsKey = QStringLiteral(
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\");

std::unique_ptr<QSettings> NativeRegistry::open(const QString& keyPath)
{
    auto settings = std::make_unique<QSettings>(filePath(keyPath), QSettings::IniFormat);
    settings->setIniCodec("UTF-8");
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
