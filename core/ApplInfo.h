#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include "core/EditorInfo.h"
#include "core/HistoryEntries.h"
#include "core/HistoryInfo.h"
#include "core/LauncherInfo.h"
#include "core/ProxyServerInfo.h"
#include "core/SharedFile.h"
#include "core/WebUpdateInfo.h"

class QFileSystemWatcher;

// The launcher's persistent state, "ZarmotManager.json": held in fields and mirrored in doc,
// which every writer edits in place so that keys this version does not know survive a rewrite.
// Edits change memory and doc only; a change reaches the disk with the next updateFile.
//
// Several runs of the launcher share the file, which is saved as a SharedFile, under the lock
// "ZarmotManager.json.lock". A save that would write what the file holds already writes nothing
// and takes no lock.
class ApplInfo : public QObject, public SharedFile
{
    Q_OBJECT

public:
    ApplInfo(const QString& filePath, bool testMode, QObject* parent = nullptr);
    ~ApplInfo() override;

    // False when the file cannot be read, or is missing or incomplete; the fields then hold what
    // was read, with defaults in every gap, ready for createFile to write.
    bool loadFile();
    // Writes every section from the fields and replaces the file, keeping the replaced one
    // beside it as "<file>.bak".
    bool createFile();
    bool updateFile();
    QString buildDocument();
    void writeLauncherInfo(const LauncherInfo& info);
    void writeEditorInfo(const EditorInfo& info);
    void writeHistoryInfo();
    void writeSelectedVersionInfo();
    void writePinnedVersionInfo();
    void writeWebVersionInfo(const WebUpdateInfo& news, const WebUpdateInfo& howto);
    void writeProxyServerInfo(const ProxyServerInfo& info);
    void setJsonValue(const QString& key, const QJsonValue& value);
    void setJsonObject(const QString& key, const QJsonObject& value);
    void setJsonArray(const QString& key, const QJsonArray& value);
    bool setLocale(const QString& name);
    bool setAllowAllVersions(bool allow);
    bool getAllowAllVersions(bool& allow) const;

    void appendHistoryInfo(const HistoryInfo& entry);
    void deleteHistoryInfo(const HistoryInfo& entry);
    HistoryInfo findHistoryInfo(const HistoryInfo& entry) const;
    // Sorts the stored entries, newest first, and returns those of the selected type.
    QList<HistoryInfo> getHistoryInfoList();
    // The same, the newest limit of them only; total gets how many there are.
    QList<HistoryInfo> getHistoryInfoList(int limit, int* total);
    void addPinnedVersionInfo(const EditorInfo& version);
    void deletePinnedVersionInfo(const EditorInfo& version);
    bool isPinnedVersion(const EditorInfo& version) const;
    EditorInfo getSelectedVersion() const;
    bool hasSelectedVersion() const;
    bool isSelectedVersion(const EditorInfo& version) const;
    bool isWebVersionUpToDate(const QString& key, const WebUpdateInfo& serverVersion) const;
    bool setWebVersion(const QString& key, const WebUpdateInfo& version);
    bool getLocale(QString& name) const;
    QString getLockFileName() const;
    QString getUrl(const QString& key, const QString& extra) const;
    void emitSignalHistoryInfoUpdated();
    void emitSignalCurrentEditorInfoUpdated();
    void emitSignalPinnedVersionInfoUpdated();
    // Another run of the launcher, one that opens a project named on its command line, adds its
    // recent-use entry to the file while the main window may be open. From this call on, the
    // entries follow the file whenever another process rewrites it: the next save keeps them and
    // signalHistoryInfoUpdated() lets the recent projects show them.
    void followHistoriesOnDisk();

    EditorInfo currentEditor;
    LauncherInfo launcherInfo;
    QString selectedApplType;
    QHash<QString, EditorInfo> selectedVersions;
    QString errorMessage;
    QString message;

signals:
    void signalHistoryInfoUpdated();
    void signalCurrentEditorInfoUpdated();
    void signalPinnedVersionInfoUpdated();

private slots:
    void fileChangedOnDisk();

private:
    // A file's document; in the form this program writes, its recent-use entries are taken from
    // the bytes as they stand and the document holds an empty array in their place, so that a
    // large file is neither parsed nor written whole.
    struct Parsed
    {
        QJsonDocument document;
        HistoryEntries histories;
        bool historiesApart = false;
    };

    Followed takeIn(const QByteArray& bytes) override;
    void tookInBeforeSave() override;
    QByteArray bytesToSave() const override;
    QByteArray documentBytes() const;
    static Parsed parse(const QByteArray& bytes, QString* errorText);
    static bool splitHistories(
        const QByteArray& bytes, QJsonDocument* document, HistoryEntries* histories);
    void take(const Parsed& parsed);
    void buildSections();
    void storeWebVersion(const QString& key, const WebUpdateInfo& version);
    bool readSections(const QJsonObject& sections);
    bool readLauncherInfo(const QJsonObject& sections);
    bool readEditorInfo(const QJsonObject& sections);
    bool readHistoryInfo(const QJsonObject& sections);
    bool readSelectedApplType(const QJsonObject& sections);
    void readSelectedVersionInfo(const QJsonObject& sections);
    void readPinnedVersionInfo(const QJsonObject& sections);
    bool readWebVersionInfo(const QJsonObject& sections);
    bool readProxyServerInfo(const QJsonObject& sections);
    bool readLocale(const QJsonObject& sections);
    bool keepCopyOfFile();
    int indexOfHistory(const QString& openFilePath) const;
    int serialNoAt(int index) const;
    void sortHistoriesBySerialNo();
    int nextSerialNo();
    QString serverPath(const QString& key, const QString& extra) const;

    // The recent-use entries in their stored form, as the loader accepted them: records are made
    // only for the entries a caller asks for.
    HistoryEntries histories;
    QHash<QString, QList<EditorInfo>> pinnedVersions;
    QJsonDocument doc;
    QString webRoot;
    WebUpdateInfo newsWebVersion;
    WebUpdateInfo howtoWebVersion;
    QString locale;
    ProxyServerInfo proxyServerInfo;
    bool allowAllVersions = false;
    QFileSystemWatcher* watcher = nullptr;

    // With historiesApart, doc's "histories" is an empty array that stands for these entries.
    HistoryEntries writtenHistories;
    bool historiesApart = false;
    // The entries before another run's save was taken in, to tell whether the shown ones change.
    HistoryEntries historiesBeforeTakeIn;
};
