#pragma once

#include <QObject>
#include <QString>

// Finds the HTTP proxy that the process environment or the per-user Internet settings
// prescribe, and adopts it for the whole process when it is a manual proxy given by an IPv4
// address and a valid port. Logs nothing: the proxy credentials must never reach a log.
class ProxyHelper : public QObject
{
public:
    enum ProxyStatus {
        ProxyNone = 1,
        ProxyAutoConfig = 2,
        ProxyBypassed = 3,
        ProxyHostName = 4,
        ProxyIpAddress = 5,
    };

    // The registry source yields every code; the environment only ProxyNone, ProxyHostName and
    // ProxyIpAddress.
    ProxyStatus detectProxy(bool fromRegistry) const;
    // Sets the application-wide proxy and writes HTTP_PROXY (and HTTP_PROXY_CREDENTIALS when
    // there are credentials) into the environment, for the programs started later.
    bool applyProxy(bool fromRegistry);
    ProxyStatus getProxyFromEnvironment(
        QString& host, QString& port, QString& user, QString& password) const;
    ProxyStatus getProxyFromRegistry(
        QString& host, QString& port, QString& user, QString& password) const;
    // "host" or "host:port" (the port may be empty); anything else leaves host and port as
    // they were.
    static bool splitHostPort(const QString& text, QString& host, QString& port);
    // Dotted IPv4, optionally followed by "/" and a prefix length.
    static bool isIpAddress(const QString& host);

private:
    ProxyStatus detect(
        bool fromRegistry, QString& host, QString& port, QString& user, QString& password) const;
    static ProxyStatus manualProxyStatus(const QString& text, QString& host, QString& port);
    static bool isValidPort(const QString& port);
    static bool isBypassed(const QString& proxyOverride);
    static QString proxyServerCandidate(const QString& proxyServer);
};
