/*
 * Resolves the host name taken from the settings at construction; any lookup error counts as no
 * network.
 */
#include "NetworkAccessHelper.h"

#include "platform/PlatformSettings.h"

#include <QHostInfo>

NetworkAccessHelper::NetworkAccessHelper(QObject* parent)
    : QObject(parent)
    , host(PlatformSettings::siteHost())
{
}

bool NetworkAccessHelper::isNetworkAvailable() const
{
    return QHostInfo::fromName(host).error() == QHostInfo::NoError;
}
