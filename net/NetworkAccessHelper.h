#pragma once

#include <QObject>
#include <QString>

// Tells whether the network is usable by looking up the host name of the maker's web site, or
// that of the adopted proxy.
class NetworkAccessHelper : public QObject
{
    Q_OBJECT

public:
    explicit NetworkAccessHelper(QObject* parent = nullptr);

    // Blocks the calling thread for the length of the lookup; nothing is cached.
    bool isNetworkAvailable() const;

private:
    QString hostToLookUp() const;

    QString host;
};
