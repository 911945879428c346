/*
 * Stores number and address as given; number 0 means no copy.
 */
#include "OfflineFileInfo.h"

OfflineFileInfo::OfflineFileInfo(int serialNo, const QString& url)
    : serialNo(serialNo)
    , url(url)
{
}
