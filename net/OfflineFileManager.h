#pragma once

#include "core/BaseObject.h"
#include "net/OfflineFileInfo.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class FileLock;

// The index of the offline copies, "OfflineFiles.json": which serial number holds the last
// copy of which URL. Several runs of the launcher store copies at once; every write of the index
// holds its lock ("OfflineFiles.json.lock") and first takes in what other runs have written, so
// that each new address gets a number of its own and no run drops another's entries.
class OfflineFileManager : public QObject, public BaseObject
{
    Q_OBJECT

public:
    // Holds the lock from numbering a new address to writing the index, so that the number is
    // the next free one on disk and no other run takes it meanwhile.
    class Edit
    {
    public:
        explicit Edit(OfflineFileManager& manager);
        ~Edit();
        Edit(const Edit&) = delete;
        Edit& operator=(const Edit&) = delete;

    private:
        OfflineFileManager& manager;
    };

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
    void beginEdit();
    void endEdit();
    bool followFile();
    void readEntries();

    QList<OfflineFileInfo> entries;
    QJsonDocument document;
    QString path;
    // The index's bytes as this run last read or wrote them, and the addresses numbered since.
    QByteArray diskBytes;
    QStringList unsavedUrls;
    bool replaying = false;
    std::unique_ptr<FileLock> lock;
    int editDepth = 0;
};
