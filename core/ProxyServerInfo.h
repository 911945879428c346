#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// The proxy record of the state file. Nothing but the state file reads it: network access works
// from the environment and the system settings.
class ProxyServerInfo : public QObject
{
    Q_OBJECT

public:
    ProxyServerInfo(
        bool enabled, const QString& ip, const QString& port, QObject* parent = nullptr);
    // *incomplete is set unless "proxy_sw" is a boolean and address and port are non-empty texts.
    ProxyServerInfo(const QJsonObject& object, bool* incomplete, QObject* parent = nullptr);
    ProxyServerInfo& operator=(const ProxyServerInfo& other);
    ~ProxyServerInfo() override;

    void getProxyServerInfo(bool& enabled, QString& ip, QString& port) const;
    QJsonObject toJson() const;

    // What a record holds when the file gives no address or port.
    static QString defaultIp();
    static QString defaultPort();

private:
    bool enabled = false;
    QString ip;
    QString port;
};
