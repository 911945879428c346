#pragma once

#include "core/EditorDocument.h"

// Reads the editor version recorded in an XML project: the elements "header", "signature",
// "formatVer" and "m_lastEditorVersion" in document order.
class EditorDocumentXML : public EditorDocument
{
    Q_OBJECT

public:
    EditorDocumentXML(QObject* parent, QString path);

protected:
    bool readDocument(QIODevice& device) override;
};
