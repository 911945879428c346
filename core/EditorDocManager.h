#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include "core/EditorInfo.h"

class EditorDocument;

// The kind of a project path, by its suffix compared lower-cased.
enum DocumentType : int {
    ZipProject = 0, // "zrm"
    XmlProject = 1, // "xml"
    UnsupportedProject = 2, // any other suffix, or none
};

// Picks and owns the reader for one project path and gives the editor version recorded in the
// project and its thumbnail. Lives on its caller's stack for one call sequence.
class EditorDocManager : public QObject
{
    Q_OBJECT

public:
    EditorDocManager(QObject* parent, const QString& path);
    ~EditorDocManager() override;

    static DocumentType getDocumentType(const QString& path);
    // Replaces the reader; false for an unsupported path, which leaves the manager without one.
    bool createDocument();
    // The caller's record is set whenever there is a reader: on failure to the editor release
    // "0.1.00".
    bool getEditorVersion(EditorInfo& editorInfo);
    bool getThumbnail(QImage& image) const;

private:
    void deleteDocument();

    QString path;
    DocumentType documentType;
    EditorDocument* document = nullptr;
};
