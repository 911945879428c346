#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "core/BaseObject.h"
#include "core/EditorInfo.h"
#include "platform/DerivedFile.h"

// The catalogue of the launcher and editor versions installed on the machine. The uninstall
// registry is its source of truth: every query rescans it, rebuilds "applications" in doc from
// the entries that name the launcher or the editor, mirrors doc in the catalogue file and
// answers from it. Other root keys of the file are carried along unchanged.
class Registry : public QObject, public BaseObject
{
    Q_OBJECT

public:
    explicit Registry(const QString& filePath, QObject* parent = nullptr);

    // Loads doc from the file; a file that cannot be read is rebuilt from the registry first.
    bool readFile();
    bool updateFile();
    // Rebuilds "applications" from the uninstall registry and saves.
    void readWindowsRegistry();
    void clearApplications();
    QJsonObject toVersionJson(const EditorInfo& entry) const;
    // action is "insert", "update" or "delete"; the outcome is told in message only.
    void modifyVersion(const QString& action, const EditorInfo& entry);
    // The entries of one type after a rescan, in catalogue order.
    QList<EditorInfo> getInstalledVersionList(const QString& applType);
    EditorInfo findVersion(const ApplVersion& wanted);
    // The installed editor to open a document of the wanted version with.
    EditorInfo findEditorForVersion(const ApplVersion& wanted);
    // The newest installed revision of the same application and major.minor.
    EditorInfo getLatestRevision(const ApplVersion& installed);
    // The newest installed release (or launcher) of the type.
    EditorInfo getLatestVersion(const QString& applType);
    QList<EditorInfo> getReleaseEditorList();

private:
    // What the last scan of the uninstall key read and built from it.
    struct Scan
    {
        bool done = false;
        QByteArray contents;
        // The catalogue holding only "applications" as updateFile writes it.
        QByteArray catalogueText;
        // The entries of "applications" by type, in catalogue order.
        QHash<QString, QList<EditorInfo>> entries;
        // modifyVersion's text for the last entry inserted, empty when none was.
        QString lastInsertText;
    };

    // Rebuilds lastScan from the bytes of the uninstall key.
    void scan(const QByteArray& contents);
    // Parses doc from the last scan's text if it stands for it.
    void takeLastScan();
    // Replaces the catalogue file by the text unless it holds it already; the texts of
    // updateFile.
    bool writeFile(const QByteArray& text);
    // The text writer's failure text for a failed outcome.
    QString writeFailure(DerivedFile::Outcome outcome) const;
    // Edits the versions of the entry's group; false when they stay as they were.
    bool modifyGroupVersions(QJsonArray& versions, const QString& action, const EditorInfo& entry);

    QJsonDocument doc;
    QString filePath;
    Scan lastScan;
    // doc is the last scan's catalogue, not parsed yet.
    bool docIsLastScan = false;
};

// Sorts in place, greatest numbers first; the order of entries with equal numbers is not kept.
void sortByVersionDescending(QList<EditorInfo>& list);
