#include "ProjectFileMaker.h"

#include <QFile>
#include <QStringList>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include "TestFiles.h"

namespace {
bool writeEntry(QuaZip& zip, const ProjectFileMaker::Entry& entry)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.name)))
        return false;
    // A short write counts as a failure. The entry is closed before the error is asked for, since
    // closing finishes the entry and can itself fail.
    const bool written = file.write(entry.bytes) == entry.bytes.size();
    file.close();
    return written && file.getZipError() == 0;
}
} // namespace

QString ProjectFileMaker::lastEditorVersion(
    quint16 major, quint16 minor, quint16 patch, quint16 build)
{
    // Each part is widened before its shift, as a 16-bit value shifted by 48 would overflow an
    // int. For 1, 2, 3, 4 the sum is 281474976710656 + 8589934592 + 196608 + 4 = 281483566841860.
    // A major of 32768 or more sets the top bit and gives a negative number.
    const quint64 bits = quint64(major) << 48 | quint64(minor) << 32 | quint64(patch) << 16 | build;
    return QString::number(static_cast<qint64>(bits));
}

QString ProjectFileMaker::lastEditorVersion(const QString& version)
{
    // A missing or unreadable part becomes 0, and leading zeros are dropped: "1.2.03" gives 1, 2,
    // 3.
    const QStringList parts = version.split(QLatin1Char('.'));
    return lastEditorVersion(
        parts.value(0).toUShort(), parts.value(1).toUShort(), parts.value(2).toUShort(), 0);
}

QByteArray ProjectFileMaker::documentText(
    const QString& lastEditorVersion, const QString& formatVer, const QString& signature)
{
    return QStringLiteral("22 serialization::archive 19\n0 0 %1 %2 %3\n")
        .arg(signature, formatVer, lastEditorVersion)
        .toUtf8();
}

QByteArray ProjectFileMaker::xmlText(
    const QString& lastEditorVersion, const QString& formatVer, const QString& signature)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<project version=\"1\">\n"
                          "  <header>\n"
                          "    <signature>%1</signature>\n"
                          "    <formatVer>%2</formatVer>\n"
                          "    <m_lastEditorVersion>%3</m_lastEditorVersion>\n"
                          "  </header>\n"
                          "</project>\n")
        .arg(
            signature.toHtmlEscaped(), formatVer.toHtmlEscaped(), lastEditorVersion.toHtmlEscaped())
        .toUtf8();
}

bool ProjectFileMaker::writeZip(const QString& path, const QList<Entry>& entries)
{
    QFile::remove(path);
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const Entry& entry : entries) {
        if (!writeEntry(zip, entry))
            return false;
    }
    // Closing writes the archive's central directory, so the error is read only afterwards.
    zip.close();
    return zip.getZipError() == 0;
}

bool ProjectFileMaker::writeZip(
    const QString& path, const QByteArray& text, const QString& entryName)
{
    return writeZip(path, QList<Entry> { { entryName, text } });
}

bool ProjectFileMaker::writeZipProject(const QString& path, const QString& lastEditorVersion)
{
    return writeZip(path, documentText(lastEditorVersion));
}

bool ProjectFileMaker::writeXmlProject(const QString& path, const QString& lastEditorVersion)
{
    return TestFiles::write(path, xmlText(lastEditorVersion));
}
