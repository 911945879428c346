#include "EditorDocumentXML.h"

#include <QXmlStreamReader>

namespace {
const QString Signature = QStringLiteral("zrm");

// Searches on from where the previous search stopped, whatever the depth: the elements must
// follow one another in document order.
bool findElement(QXmlStreamReader& reader, const QString& name)
{
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            return true;
    }
    return false;
}

QString findElementText(QXmlStreamReader& reader, const QString& name)
{
    if (!findElement(reader, name))
        return QString();
    return reader.readElementText();
}
} // namespace

EditorDocumentXML::EditorDocumentXML(QObject* parent, QString path)
    : EditorDocument(parent, std::move(path))
{
}

bool EditorDocumentXML::readDocument(QIODevice& device)
{
    QXmlStreamReader reader(&device);
    if (!findElement(reader, QStringLiteral("header")))
        return false;
    signature = findElementText(reader, QStringLiteral("signature"));
    if (signature != Signature)
        return false;
    // Compared as text, not as a number: "10" passes, "05" and an empty text fail.
    formatVer = findElementText(reader, QStringLiteral("formatVer"));
    if (formatVer < QLatin1String("1"))
        return false;
    lastEditorVersion = findElementText(reader, QStringLiteral("m_lastEditorVersion"));
    if (lastEditorVersion.isEmpty())
        return false;
    decodeLastEditorVersion(false);
    return true;
}
