#pragma once

#include "core/BaseObject.h"
#include "net/OfflineFileInfo.h"

#include <QJsonDocument>
#include <QList>
#include <QObject>

// The index of the offline copies, "OfflineFiles.json": which serial number holds the last
// copy of which URL.
class OfflineFileManager : public QObject, public BaseObject
{
    Q_OBJECT

public:
    OfflineFileManager(const QString& path, QObject* parent);

    bool loadFile();
    bool createFile();
    bool updateFile();
    OfflineFileInfo appendOfflineFileInfo(OfflineFileInfo info);
    OfflineFileInfo findOfflineFileInfo(const QString& url) const;
    void buildDocument();
    QString getDefaultJson() const;

    const QList<OfflineFileInfo>& getEntries() const { return entries; }

private:
    QList<OfflineFileInfo> entries;
    QJsonDocument document;
    QString path;
};
