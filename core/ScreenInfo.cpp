/*
 * Raises each hub signal from a plain method call; slots connected directly have run by the time
 * that call returns.
 */
#include "ScreenInfo.h"

ScreenInfo::ScreenInfo(QObject* parent)
    : QObject(parent)
{
}

void ScreenInfo::emitSignalRefreshButtonClicked()
{
    emit signalRefreshButtonClicked();
}

void ScreenInfo::emitSignalInstallationConfirmed()
{
    emit signalInstallationConfirmed();
}

void ScreenInfo::emitSignalUptodateVersionNoticed(
    bool updatingVersionFound, bool recentVersionFound)
{
    emit signalUptodateVersionNoticed(updatingVersionFound, recentVersionFound);
}
