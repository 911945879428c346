#pragma once

#include <QObject>

// The program-wide signal hub between the core, the update engine and the pages.
class ScreenInfo : public QObject
{
    Q_OBJECT

public:
    explicit ScreenInfo(QObject* parent);

    void emitSignalRefreshButtonClicked();
    void emitSignalInstallationConfirmed();
    void emitSignalUptodateVersionNoticed(bool updatingVersionFound, bool recentVersionFound);

signals:
    void signalRefreshButtonClicked();
    void signalInstallationConfirmed();
    void signalUptodateVersionNoticed(bool updatingVersionFound, bool recentVersionFound);
    void signalUptodateWebVersionNoticed(bool updatedNewsWebFound, bool updatedHowtoWebFound);
};
