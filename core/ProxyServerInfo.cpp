/*
 * Carries a proxy switch, address and port between a JSON object and plain members. Reading does
 * not fail: what is missing gets a default, and a flag tells the caller that the object was
 * incomplete.
 */
#include "ProxyServerInfo.h"

#include <QJsonValue>

#include "core/EditorInfo.h"

namespace {
const QString SwitchKey = QStringLiteral("proxy_sw");
const QString IpKey = QStringLiteral("proxy_ip");
const QString PortKey = QStringLiteral("proxy_port");
} // namespace

ProxyServerInfo::ProxyServerInfo(
    bool enabled, const QString& ip, const QString& port, QObject* parent)
    : QObject(parent)
    , enabled(enabled)
    , ip(ip)
    , port(port)
{
}

ProxyServerInfo::ProxyServerInfo(const QJsonObject& object, bool* incomplete, QObject* parent)
    : QObject(parent)
{
    const QJsonValue switchValue = object.value(SwitchKey);
    enabled = switchValue.toBool(false);
    ip = jsonText(object, IpKey, defaultIp());
    port = jsonText(object, PortKey, defaultPort());
    // Asked again without defaults, because ip and port are already filled in by now. An object
    // with only "proxy_sw": true gets both defaults and sets the flag.
    if (incomplete) {
        *incomplete = !switchValue.isBool() || jsonText(object, IpKey).isEmpty()
            || jsonText(object, PortKey).isEmpty();
    }
}

// A QObject cannot be copied, so just the three values are taken and the parent stays as it was.
ProxyServerInfo& ProxyServerInfo::operator=(const ProxyServerInfo& other)
{
    enabled = other.enabled;
    ip = other.ip;
    port = other.port;
    return *this;
}

ProxyServerInfo::~ProxyServerInfo() = default;

void ProxyServerInfo::getProxyServerInfo(bool& enabled, QString& ip, QString& port) const
{
    enabled = this->enabled;
    ip = this->ip;
    port = this->port;
}

QJsonObject ProxyServerInfo::toJson() const
{
    return QJsonObject {
        { SwitchKey, enabled },
        { IpKey, ip },
        { PortKey, port },
    };
}

QString ProxyServerInfo::defaultIp()
{
    return QStringLiteral("192.168.1.1");
}

QString ProxyServerInfo::defaultPort()
{
    return QStringLiteral("80");
}
