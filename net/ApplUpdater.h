#pragma once

#include "core/ApplUpdateInfo.h"
#include "core/EditorInfo.h"
#include "core/WebUpdateInfo.h"

#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QString>

class ProcessLauncher;
class Registry;

// The update engine: holds what the last accepted update document offers, answers the update
// queries, downloads one installer at a time and starts installers and uninstallers.
class ApplUpdater : public QObject
{
    Q_OBJECT

public:
    explicit ApplUpdater(ProcessLauncher* launcher);
    ~ApplUpdater() override;

    bool setApplUpdateInfo(const QString& text);
    bool parseJson(const QString& text);
    QString getDefaultUpdateInfoJson() const;
    void setRegistry(Registry* registry);

    QList<ApplUpdateInfo> getApplUpdateInfoList(const QString& applType) const;
    EditorInfo findEditorInfo(const QString& version) const;
    bool getEditorDownloadInfo(const QString& version, QString& applName, QString& versionLabel,
        QString& url, QString& fileName);
    QList<ApplUpdateInfo> getInstallableVersionList(
        const QList<EditorInfo>& installedVersions, bool showAll) const;
    ApplUpdateInfo getRecentVersionInfo(const ApplVersion& installed) const;
    ApplUpdateInfo getUpdatingVersionInfo(const ApplVersion& installed) const;
    ApplUpdateInfo getNewVersionInfo(const QString& applType) const;
    WebUpdateInfo getWebUpdateInfo(const QString& type) const;

    QString errorMessage;
    QString message;

signals:
    void signalDownloadFinished(QString message, bool b);
    void signalUpdateProgress(qlonglong bytesRead, qlonglong totalBytes);

private:
    // Whether this build's target system has an installer address and file name in the entry:
    // an entry without them cannot be installed here and is never offered.
    bool isInstallableHere(const ApplUpdateInfo& entry) const;
    // The newest entry that passes the test, the earliest in document order among equals.
    template<typename Qualifies> ApplUpdateInfo newestQualifying(Qualifies qualifies) const;

    QJsonDocument updateDocument;
    QList<WebUpdateInfo> webUpdateInfoList;
    QList<ApplUpdateInfo> applUpdateInfoList;
    ProcessLauncher* launcher;
    Registry* registry = nullptr;
};
