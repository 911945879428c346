#include "EditorDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <quazip.h>
#include <quazipfile.h>

#include "platform/RegularFile.h"

namespace {
const QString Signature = QStringLiteral("zrm");
const QString Marker = QStringLiteral("serialization::archive");
const int MaxHeaderLines = 6;
const int MinFormatVer = 12;

// Only the first lines of the document matter; a crafted project must not make us inflate a
// huge entry to find them.
const qint64 MaxDocumentBytes = 64 * 1024;

// The head of the current entry, cut after its last complete line when the entry goes on, so
// that a header line running past the cap is not taken with its tail missing.
QByteArray readHead(QuaZipFile& entry)
{
    QByteArray bytes = entry.read(MaxDocumentBytes);
    if (bytes.size() == MaxDocumentBytes && !entry.atEnd())
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    return bytes;
}

// The head of the entry named entryName (any case), else of the first entry; empty when the
// archive does not open or holds nothing.
QByteArray readDocumentHead(const QString& fileName, const QString& entryName)
{
    QuaZip zip(fileName);
    if (!zip.open(QuaZip::mdUnzip) || zip.getFileNameList().isEmpty())
        return QByteArray();
    if (!zip.setCurrentFile(entryName, QuaZip::csInsensitive))
        zip.goToFirstFile();
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return QByteArray();
    return readHead(entry);
}

quint16 bitField(quint64 bits, int shift)
{
    return static_cast<quint16>(bits >> shift);
}
} // namespace

EditorDocument::EditorDocument(QObject* parent, QString path)
    : QObject(parent)
    , path(std::move(path))
    , entryName(QStringLiteral("document.txt"))
{
}

bool EditorDocument::getVersion(QString& version, QString& edition, QDateTime& modified)
{
    if (!load() || this->version.isEmpty())
        return false;
    version = this->version;
    edition = QStringLiteral("release");
    modified = this->modified;
    return true;
}

bool EditorDocument::getThumbnail(QImage& image) const
{
    QImage loaded;
    if (!loaded.load(QStringLiteral("thumbnail.png")))
        return false;
    if (image.width() != 0 && image.height() != 0)
        image = loaded.scaled(
            image.width(), image.height(), Qt::KeepAspectRatio, Qt::FastTransformation);
    else
        image = loaded.convertToFormat(QImage::Format_ARGB32);
    return true;
}

bool EditorDocument::load()
{
    if (!QFile::exists(path))
        return false;
    QFile file;
    if (RegularFile::open(file, path, QIODevice::ReadOnly | QIODevice::Text)
        != RegularFile::Outcome::Opened)
        return false;
    const bool read = readDocument(file);
    file.close();
    if (read)
        modified = QFileInfo(path).lastModified();
    return read;
}

bool EditorDocument::parseText(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    QTextStream stream(text);
    stream.setCodec("UTF-8");
    int linesRead = 0;
    bool markerSeen = false;
    while (!stream.atEnd()) {
        if (linesRead == MaxHeaderLines)
            return false;
        const QStringList tokens
            = stream.readLine().split(QLatin1Char(' '), Qt::KeepEmptyParts, Qt::CaseSensitive);
        if (!markerSeen) {
            markerSeen = tokens.size() >= 2 && tokens.at(1) == Marker;
        } else if (tokens.size() >= 5) {
            signature = tokens.at(2);
            formatVer = tokens.at(3);
            lastEditorVersion = tokens.at(4);
            break;
        }
        ++linesRead;
    }
    if (!markerSeen || signature != Signature || formatVer.toInt() < MinFormatVer)
        return false;
    if (lastEditorVersion.isEmpty())
        return false;
    decodeLastEditorVersion(true);
    return true;
}

bool EditorDocument::readDocument(QIODevice& device)
{
    // The archive is read by its name; the device, opened in text mode, tells only that the
    // file is one that can be read.
    if (!qobject_cast<QFileDevice*>(&device))
        return false;
    return parseText(readDocumentHead(path, entryName));
}

void EditorDocument::decodeLastEditorVersion(bool remapOldVersions)
{
    const auto bits = static_cast<quint64>(lastEditorVersion.toLongLong());
    quint16 major = bitField(bits, 48);
    quint16 minor = bitField(bits, 32);
    quint16 patch = bitField(bits, 16);
    quint16 buildNumber = bitField(bits, 0);
    if (remapOldVersions && major == 0 && minor < 5) {
        minor = 5;
        patch = 0;
        buildNumber = 0;
    }
    version = QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch, 2, 10, QLatin1Char('0'));
    build = QString::number(buildNumber);
}
