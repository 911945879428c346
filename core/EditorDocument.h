#pragma once

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>

class QIODevice;

// Reads the editor version recorded in a ZIP project: the archive entry "document.txt" is a text
// serialization archive whose first lines hold a marker and a header. Every read opens the file
// again; the fields keep what the last read left in them.
class EditorDocument : public QObject
{
    Q_OBJECT

public:
    EditorDocument(QObject* parent, QString path);

    // Edition is always "release": the project's own edition is not recorded.
    virtual bool getVersion(QString& version, QString& edition, QDateTime& modified);
    // The picture "thumbnail.png" of the working directory, scaled to the caller's image size
    // when it has one, else as 32-bit ARGB.
    virtual bool getThumbnail(QImage& image) const;

    bool load();

protected:
    virtual bool parseText(const QByteArray& text);
    virtual bool readDocument(QIODevice& device);

    // Splits lastEditorVersion into version and build; old projects (below 0.5) may count as
    // 0.5.00 build 0.
    void decodeLastEditorVersion(bool remapOldVersions);

    QString path;
    QString signature;
    QString formatVer;
    QString lastEditorVersion;
    QString version;
    QString build;
    QDateTime modified;
    QString entryName;
};
