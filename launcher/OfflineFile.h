#pragma once

#include <QString>

#include "net/OfflineFileInfo.h"

class ProcessLauncher;

// The offline copies of fetched documents and pages, kept under the launcher's folder and
// named by the serial number that the index gives their URL.
namespace OfflineFile {
OfflineFileInfo getOfflineFileInfo(ProcessLauncher* launcher, const QString& url);
OfflineFileInfo createOfflineFileInfo(ProcessLauncher* launcher, const QString& url);
QString getOfflineFileName(ProcessLauncher* launcher, const OfflineFileInfo& info);
bool saveOfflineFile(ProcessLauncher* launcher, const QString& url, const QString& contents);
QString restoreOfflineFile(ProcessLauncher* launcher, const QString& url);
} // namespace OfflineFile
