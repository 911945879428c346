#include "PlatformSettings.h"

#include <QStandardPaths>

QString PlatformSettings::updateHost()
{
    return value("ZARMOT_UPDATE_HOST", QStringLiteral(ZARMOT_DEFAULT_UPDATE_HOST));
}

QString PlatformSettings::siteHost()
{
    return value("ZARMOT_SITE_HOST", QStringLiteral(ZARMOT_DEFAULT_SITE_HOST));
}

QString PlatformSettings::trustedKeysPath()
{
    return value("ZARMOT_TRUSTED_KEYS", QStringLiteral(ZARMOT_DEFAULT_TRUSTED_KEYS));
}

QString PlatformSettings::registryDir()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return value("ZARMOT_REGISTRY_DIR", dataHome + QStringLiteral("/Pelmar/Registry"));
}

QString PlatformSettings::targetSystemName()
{
    return QStringLiteral(ZARMOT_DEFAULT_TARGET_SYSTEM);
}

QString PlatformSettings::value(const char* name, const QString& compiled)
{
    const QString fromEnvironment = qEnvironmentVariable(name);
    return fromEnvironment.isEmpty() ? compiled : fromEnvironment;
}
