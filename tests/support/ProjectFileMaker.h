#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Builds real project files for tests, in both forms.
//
//   const QString number = ProjectFileMaker::lastEditorVersion(1, 2, 3, 4); // "281483566841860"
//   ProjectFileMaker::writeZipProject(dir.filePath("scene.zrm"), number);
//   ProjectFileMaker::writeXmlProject(dir.filePath("scene.xml"), number);
//
// For odd files, build the text yourself (documentText, xmlText) and write it with writeZip
// (any entry names, several entries or none) or TestFiles::write (the XML form, corrupt bytes).
// Every write replaces the file and returns false when it could not be written.
class ProjectFileMaker
{
public:
    struct Entry
    {
        QString name;
        QByteArray bytes;
    };

    // The decimal "last editor version" number: major, minor, patch and build as the 16-bit
    // fields of one 64-bit integer, major highest.
    static QString lastEditorVersion(quint16 major, quint16 minor, quint16 patch, quint16 build);
    // The same for an editor version written "1.2.03", build 0.
    static QString lastEditorVersion(const QString& version);

    // The usual head of the ZIP form's document text: the marker line
    // "22 serialization::archive 19", then the header line "0 0 <signature> <formatVer>
    // <lastEditorVersion>", each ended by "\n".
    static QByteArray documentText(const QString& lastEditorVersion,
        const QString& formatVer = QStringLiteral("12"),
        const QString& signature = QStringLiteral("zrm"));
    // An XML project text with the elements "header", "signature", "formatVer" and
    // "m_lastEditorVersion".
    static QByteArray xmlText(const QString& lastEditorVersion,
        const QString& formatVer = QStringLiteral("1"),
        const QString& signature = QStringLiteral("zrm"));

    // A ZIP archive holding the entries in this order (deflated); no entries gives an empty
    // archive.
    static bool writeZip(const QString& path, const QList<Entry>& entries);
    // A ZIP archive whose only entry, "document.txt" unless named otherwise, holds text.
    static bool writeZip(const QString& path, const QByteArray& text,
        const QString& entryName = QStringLiteral("document.txt"));
    // A ZIP project (documentText) or an XML project (xmlText) that reads as the given version.
    static bool writeZipProject(const QString& path, const QString& lastEditorVersion);
    static bool writeXmlProject(const QString& path, const QString& lastEditorVersion);
};
