/*
 * Looks up the hosts, the keys path and the registry folder at each call, the environment before
 * the compiled value, and caches nothing here. The domain markers are cut from the resolved hosts,
 * so overriding a host changes them as well.
 */
#include "PlatformSettings.h"

#include <QLocale>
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

QString PlatformSettings::systemLocaleName()
{
    const QString name = QLocale::system().name();
    return name == QLatin1String("C") ? QStringLiteral("en_US") : name;
}

QString PlatformSettings::makerDomainMarker()
{
    return QLatin1Char('.') + withoutLeftmostLabel(siteHost());
}

QString PlatformSettings::updateServerDomainMarker()
{
    // The port is cut off before the label: "update.pelmar.example:8080" becomes
    // "update.pelmar.example" and then "pelmar.example".
    const QString host = updateHost().section(QLatin1Char(':'), 0, 0);
    return withoutLeftmostLabel(host);
}

QString PlatformSettings::withoutLeftmostLabel(const QString& host)
{
    // Keeps what follows the first dot; a host without a dot gives an empty string, which leaves
    // makerDomainMarker() with the dot alone.
    return host.section(QLatin1Char('.'), 1);
}

QString PlatformSettings::value(const char* name, const QString& compiled)
{
    const QString fromEnvironment = qEnvironmentVariable(name);
    return fromEnvironment.isEmpty() ? compiled : fromEnvironment;
}
