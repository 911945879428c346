#include "ProxyHelper.h"

#include <QFileInfo>
#include <QNetworkProxy>
#include <QStringList>

#include <algorithm>

#include "platform/NativeRegistry.h"
#include "platform/PlatformSettings.h"

ProxyHelper::ProxyStatus ProxyHelper::detectProxy(bool fromRegistry) const
{
    QString host, port, user, password;
    return detect(fromRegistry, host, port, user, password);
}

bool ProxyHelper::applyProxy(bool fromRegistry)
{
    QString host, port, user, password;
    if (detect(fromRegistry, host, port, user, password) != ProxyIpAddress)
        return false;
    // ProxyIpAddress implies that isValidPort has accepted the port, so toUShort can neither
    // overflow nor give 0 here.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, host, port.toUShort(), user, password));
    // This is the form that getProxyFromEnvironment splits again, so a later detection from the
    // environment finds the same host and port.
    qputenv("HTTP_PROXY", (host + QLatin1Char(':') + port).toLocal8Bit());
    if (!user.isEmpty() || !password.isEmpty())
        qputenv("HTTP_PROXY_CREDENTIALS", (user + QLatin1Char(':') + password).toLocal8Bit());
    return true;
}

ProxyHelper::ProxyStatus ProxyHelper::getProxyFromEnvironment(
    QString& host, QString& port, QString& user, QString& password) const
{
    const QString proxy = qEnvironmentVariable("HTTP_PROXY");
    if (proxy.isEmpty())
        return ProxyNone;
    const ProxyStatus status = manualProxyStatus(proxy, host, port);
    if (status == ProxyNone)
        return ProxyNone;
    // Values left over from the caller must not pass for credentials of this proxy.
    user.clear();
    password.clear();
    const QString credentials = qEnvironmentVariable("HTTP_PROXY_CREDENTIALS");
    if (!credentials.isEmpty())
        splitHostPort(credentials, user, password);
    return status;
}

ProxyHelper::ProxyStatus ProxyHelper::getProxyFromRegistry(
    QString& host, QString& port, QString& user, QString& password) const
{
    // Without the file nobody has switched a proxy on; that must not count as "no ProxyEnable".
    if (!QFileInfo::exists(NativeRegistry::filePath(NativeRegistry::InternetSettingsKey)))
        return ProxyNone;
    const auto settings = NativeRegistry::open(NativeRegistry::InternetSettingsKey);
    // A missing value would read as 0 below and pass for a disabled proxy, so its absence is
    // tested first.
    if (!settings->allKeys().contains(QStringLiteral("ProxyEnable")))
        return ProxyAutoConfig;
    if (NativeRegistry::readText(*settings, QStringLiteral("ProxyEnable")).toInt() == 0)
        return ProxyNone;
    // The order ranks the settings: a configuration URL outweighs both the bypass list and a
    // manual server.
    if (!NativeRegistry::readText(*settings, QStringLiteral("AutoConfigURL")).isEmpty())
        return ProxyAutoConfig;
    if (isBypassed(NativeRegistry::readText(*settings, QStringLiteral("ProxyOverride"))))
        return ProxyBypassed;
    // A missing or empty server value, or no entry for plain HTTP, gives an empty candidate,
    // which does not split.
    const QString candidate
        = proxyServerCandidate(NativeRegistry::readText(*settings, QStringLiteral("ProxyServer")));
    const ProxyStatus status = manualProxyStatus(candidate, host, port);
    if (status == ProxyNone)
        return ProxyNone;
    user.clear();
    password.clear();
    return status;
}

bool ProxyHelper::splitHostPort(const QString& text, QString& host, QString& port)
{
    // "proxy:8080" gives two parts and "proxy" one, with an empty port; "a:b:c" has too many parts
    // and ":8080" has no host, so both are refused.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() > 2 || parts.first().isEmpty())
        return false;
    host = parts.first();
    port = parts.size() == 2 ? parts.last() : QString();
    return true;
}

bool ProxyHelper::isIpAddress(const QString& host)
{
    const QStringList parts = host.section(QLatin1Char('/'), 0, 0).split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        // toUInt gives 0 for text that is no number, which passes the range test, so ok decides
        // there. The conversion must stay on the left, since it sets ok before ok is read.
        if (part.toUInt(&ok, 10) > 255 || !ok)
            return false;
    }
    return true;
}

ProxyHelper::ProxyStatus ProxyHelper::detect(
    bool fromRegistry, QString& host, QString& port, QString& user, QString& password) const
{
    if (fromRegistry)
        return getProxyFromRegistry(host, port, user, password);
    return getProxyFromEnvironment(host, port, user, password);
}

ProxyHelper::ProxyStatus ProxyHelper::manualProxyStatus(
    const QString& text, QString& host, QString& port)
{
    // Splitting into locals keeps the caller's host and port unchanged when the result is
    // ProxyNone.
    QString textHost, textPort;
    if (!splitHostPort(text, textHost, textPort))
        return ProxyNone;
    // A host name is never adopted, so its port does not matter: the user must still hear that
    // the proxy is ignored. Only an address that would be adopted needs a port it can use.
    const bool address = isIpAddress(textHost);
    if (address && !isValidPort(textPort))
        return ProxyNone;
    host = textHost;
    port = textPort;
    return address ? ProxyIpAddress : ProxyHostName;
}

bool ProxyHelper::isValidPort(const QString& port)
{
    // all_of is true for an empty text, hence the separate test. The digit check refuses forms
    // that toUInt would take, such as "+80".
    const bool digitsOnly = !port.isEmpty() && std::all_of(port.cbegin(), port.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    // A number too large for uint converts to 0 and so fails the lower bound; 70000 converts but
    // fails the upper one.
    const uint number = port.toUInt();
    return digitsOnly && number >= 1 && number <= 65535;
}

bool ProxyHelper::isBypassed(const QString& proxyOverride)
{
    // A single-label host setting leaves an empty marker, which must not match every entry.
    QStringList markers;
    for (const QString& marker :
        { PlatformSettings::makerDomainMarker(), PlatformSettings::updateServerDomainMarker() }) {
        if (!marker.isEmpty() && marker != QLatin1String("."))
            markers << marker;
    }
    const QStringList entries = proxyOverride.split(QLatin1Char(';'));
    // One entry containing one marker is enough: with the marker ".a.b", the entry "*.a.b"
    // matches. The comparison is case-sensitive.
    return std::any_of(entries.cbegin(), entries.cend(), [&markers](const QString& entry) {
        return std::any_of(markers.cbegin(), markers.cend(),
            [&entry](const QString& marker) { return entry.contains(marker); });
    });
}

QString ProxyHelper::proxyServerCandidate(const QString& proxyServer)
{
    const QStringList entries = proxyServer.split(QLatin1Char(';'));
    // The first usable entry wins: "https=a:1;http=b:2" skips the first entry and gives "b:2",
    // while a plain "c:3" has no "=" and is returned whole.
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char('='));
        if (parts.size() == 1)
            return parts.first();
        if (parts.size() == 2 && parts.first() == QLatin1String("http"))
            return parts.last();
    }
    return QString();
}
