#pragma once

#include <QString>

#include "core/BaseObject.h"

// One entry of the offline-copy index: the serial number that names the copy of a URL.
class OfflineFileInfo : public BaseObject
{
public:
    OfflineFileInfo() = default;
    OfflineFileInfo(int serialNo, const QString& url);

    int getSerialNo() const { return serialNo; }
    void setSerialNo(int value) { serialNo = value; }
    QString getUrl() const { return url; }

private:
    int serialNo = 0;
    QString url;
};
