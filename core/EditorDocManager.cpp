/*
 * Chooses a document reader by the path's suffix and passes version and thumbnail requests on to
 * it. createDocument must succeed first, since without a reader both requests return false.
 */
#include "EditorDocManager.h"

#include <QDateTime>
#include <QFileInfo>

#include "core/EditorDocument.h"
#include "core/EditorDocumentXML.h"

EditorDocManager::EditorDocManager(QObject* parent, const QString& path)
    : QObject(parent)
    , path(path)
    , documentType(getDocumentType(path))
{
}

// The reader is also a Qt child of this object; deleting it here detaches it, so QObject's own
// cleanup does not delete it twice.
EditorDocManager::~EditorDocManager()
{
    deleteDocument();
}

DocumentType EditorDocManager::getDocumentType(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("zrm"))
        return ZipProject;
    if (suffix == QLatin1String("xml"))
        return XmlProject;
    return UnsupportedProject;
}

bool EditorDocManager::createDocument()
{
    deleteDocument();
    switch (documentType) {
    case ZipProject:
        document = new EditorDocument(this, path);
        return true;
    case XmlProject:
        document = new EditorDocumentXML(this, path);
        return true;
    case UnsupportedProject:
        break;
    }
    return false;
}

bool EditorDocManager::getEditorVersion(EditorInfo& editorInfo)
{
    if (!document)
        return false;
    const QString editor = QStringLiteral("editor");
    // These defaults survive a failed read, because the reader sets its arguments on success
    // alone.
    EditorInfo found(editor, QStringLiteral("release"), QStringLiteral("0.1.00"));
    QString version = found.getVersion();
    QString edition = found.getEdition();
    QDateTime modified;
    const bool read = document->getVersion(version, edition, modified);
    found.setApplVersion(editor, QString(), edition, version);
    editorInfo = found;
    return read;
}

bool EditorDocManager::getThumbnail(QImage& image) const
{
    if (!document)
        return false;
    return document->getThumbnail(image);
}

// Clearing the pointer lets createDocument run again and makes later requests fail cleanly if no
// new reader follows.
void EditorDocManager::deleteDocument()
{
    delete document;
    document = nullptr;
}
