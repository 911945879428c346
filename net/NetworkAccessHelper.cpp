#include "NetworkAccessHelper.h"

#include <QHostInfo>
#include <QNetworkProxy>

#include "platform/PlatformSettings.h"

NetworkAccessHelper::NetworkAccessHelper(QObject* parent)
    : QObject(parent)
    , host(PlatformSettings::siteHost())
{
}

bool NetworkAccessHelper::isNetworkAvailable() const
{
    return QHostInfo::fromName(hostToLookUp()).error() == QHostInfo::NoError;
}

// Behind a proxy every request goes to the proxy, which resolves the outside names itself: on
// such a network this machine may resolve none of them. The adopted proxy is given by address,
// so its lookup answers at once.
QString NetworkAccessHelper::hostToLookUp() const
{
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    return proxy.type() == QNetworkProxy::HttpProxy ? proxy.hostName() : host;
}
