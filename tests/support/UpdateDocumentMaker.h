#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

class LocalHttpServer;

// Builds update documents for tests from short descriptions of their entries:
//
//     const QByteArray text = UpdateDocumentMaker::document(
//         { "launcher 0.3.9", "editor 0.6.1", "editor 0.6.3 win64", "editor 0.7.0 -" },
//         { "newsweb 1.2", "howtoweb 1.0 http://example.test/howto.htm" });
//
// An application entry is "<type> <version> [<targets>]": targets is a comma-separated list of
// target-system names, "linux64,win64" when left out and "-" for none. Entry i of the list is
// named "Zarmot <Type> #i", so a test can tell apart entries of equal versions; its installer
// for target t lies at installerUrl(type, version, t) under the name installerFileName(...).
// A page entry is "<type> <version> [<url>]", the url "/Zarmot/Launcher/%1/<type>.htm" when left
// out. Entries of other names and addresses are built from their fields (update, target,
// webVersion), and serve() puts a document where the launcher asks for it.
class UpdateDocumentMaker
{
public:
    static QJsonObject update(const QString& description, int index);
    static QJsonObject webVersion(const QString& description);
    static QJsonObject update(const QString& applType, const QString& applName,
        const QString& version, const QJsonArray& targets);
    static QJsonObject target(const QString& target, const QString& url, const QString& fileName);
    static QJsonObject webVersion(const QString& type, const QString& version, const QString& url);
    static QByteArray document(
        const QStringList& updates, const QStringList& webVersions = QStringList());
    // {"1.0.0": content}, indented.
    static QByteArray withContent(const QJsonValue& content);
    static QJsonObject content(const QJsonArray& updates, const QJsonArray& webVersions);

    // Where the launcher asks its server for the document, without the query.
    static QString path();
    // Serves the document at path() and names the server in ZARMOT_UPDATE_HOST.
    static void serve(LocalHttpServer& server, const QByteArray& document,
        const QByteArray& contentType = "application/json");

    static QString applName(const QString& applType, int index);
    static QString installerUrl(
        const QString& applType, const QString& version, const QString& target);
    static QString installerFileName(
        const QString& applType, const QString& version, const QString& target);
};
