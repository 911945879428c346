#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QObject>

#include "core/BaseObject.h"
#include "core/SharedFile.h"
#include "net/OfflineFileInfo.h"

// The index of the offline copies, "OfflineFiles.json": which serial number holds the last
// copy of which URL. Several runs of the launcher store copies at once; the index is saved as a
// SharedFile, under the lock "OfflineFiles.json.lock", so that each new address gets a number of
// its own and no run drops another's entries. An Edit from numbering a new address to writing
// the index keeps the number the next free one on disk; an entry whose index write fails is not
// kept, so that no copy is ever written under a number that the file does not list.
class OfflineFileManager : public QObject, public BaseObject, public SharedFile
{
    Q_OBJECT

public:
    OfflineFileManager(const QString& path, QObject* parent);
    ~OfflineFileManager() override;

    bool loadFile();
    bool createFile();
    bool updateFile();
    OfflineFileInfo appendOfflineFileInfo(OfflineFileInfo info);
    OfflineFileInfo findOfflineFileInfo(const QString& url) const;
    void buildDocument();
    QString getDefaultJson() const;

    const QList<OfflineFileInfo>& getEntries() const { return entries; }

private:
    Followed takeIn(const QByteArray& bytes) override;
    QByteArray bytesToSave() const override;
    void readEntries();

    QList<OfflineFileInfo> entries;
    QJsonDocument document;
};
