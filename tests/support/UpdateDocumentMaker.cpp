/*
 * Turns short entry descriptions into the JSON bytes of an update document. document() parses each
 * description with the overloads that take a description, which fill in defaults and pass the
 * fields on to the plain builders; content() then joins the two arrays and withContent() wraps and
 * prints them. The builders keep nothing between calls. Only serve() acts outside its result, on
 * the server it is given and on the process environment.
 */
#include "UpdateDocumentMaker.h"

#include <QJsonDocument>

#include "LocalHttpServer.h"

namespace {
const QString DefaultTargets = QStringLiteral("linux64,win64");
} // namespace

// Entry "editor 0.6.3 win64" at index 2 becomes "Zarmot Editor #2" with a single target, whose url
// is "/Zarmot/Installer/win64/zarmot-editor-0.6.3-win64.bin".
QJsonObject UpdateDocumentMaker::update(const QString& description, int index)
{
    // The split keeps empty parts, so a doubled space yields an empty field and shifts the later
    // ones. A missing type or version becomes an empty string rather than an error.
    const QStringList parts = description.split(QLatin1Char(' '));
    const QString applType = parts.value(0);
    const QString version = parts.value(1);
    const QString targetList = parts.value(2, DefaultTargets);
    QJsonArray targets;
    // With "-" the entry still has its "targets" key, holding an empty array.
    if (targetList != QLatin1String("-")) {
        for (const QString& name : targetList.split(QLatin1Char(','))) {
            targets.append(target(name, installerUrl(applType, version, name),
                installerFileName(applType, version, name)));
        }
    }
    return update(applType, applName(applType, index), version, targets);
}

QJsonObject UpdateDocumentMaker::webVersion(const QString& description)
{
    const QStringList parts = description.split(QLatin1Char(' '));
    const QString type = parts.value(0);
    // The "%1" is joined with + and never filled in, so it reaches the document as it stands:
    // "newsweb 1.2" gives "/Zarmot/Launcher/%1/newsweb.htm".
    return webVersion(type, parts.value(1),
        parts.value(2, QStringLiteral("/Zarmot/Launcher/%1/") + type + QStringLiteral(".htm")));
}

QJsonObject UpdateDocumentMaker::update(const QString& applType, const QString& applName,
    const QString& version, const QJsonArray& targets)
{
    return QJsonObject {
        { QStringLiteral("appl_type"), applType },
        { QStringLiteral("appl_name"), applName },
        { QStringLiteral("version"), version },
        { QStringLiteral("targets"), targets },
    };
}

QJsonObject UpdateDocumentMaker::target(
    const QString& target, const QString& url, const QString& fileName)
{
    return QJsonObject {
        { QStringLiteral("target"), target },
        { QStringLiteral("url"), url },
        { QStringLiteral("filename"), fileName },
    };
}

QJsonObject UpdateDocumentMaker::webVersion(
    const QString& type, const QString& version, const QString& url)
{
    return QJsonObject {
        { QStringLiteral("type"), type },
        { QStringLiteral("version"), version },
        { QStringLiteral("url"), url },
    };
}

QByteArray UpdateDocumentMaker::document(const QStringList& updates, const QStringList& webVersions)
{
    QJsonArray updateArray;
    // The position in the list becomes the number in the entry's name, so reordering the
    // descriptions renames the entries.
    for (int i = 0; i < updates.size(); ++i)
        updateArray.append(update(updates.at(i), i));
    QJsonArray webArray;
    for (const QString& description : webVersions)
        webArray.append(webVersion(description));
    return withContent(content(updateArray, webArray));
}

QByteArray UpdateDocumentMaker::withContent(const QJsonValue& content)
{
    // The content is any JSON value, not just an object, so a test can also wrap content of
    // another shape than content() builds.
    return QJsonDocument(QJsonObject { { QStringLiteral("1.0.0"), content } }).toJson();
}

QJsonObject UpdateDocumentMaker::content(const QJsonArray& updates, const QJsonArray& webVersions)
{
    const QJsonObject appVersions {
        { QStringLiteral("update_date"), QStringLiteral("2024/05/01") },
        { QStringLiteral("updates"), updates },
    };
    return QJsonObject {
        { QStringLiteral("app_versions"), appVersions },
        { QStringLiteral("web_versions"), webVersions },
    };
}

QString UpdateDocumentMaker::path()
{
    return QStringLiteral("/Zarmot/Launcher/UpdateInfo/updateinfo.json");
}

void UpdateDocumentMaker::serve(
    LocalHttpServer& server, const QByteArray& document, const QByteArray& contentType)
{
    server.serve(path(), 200, document, contentType);
    // This changes the test's own environment. A copy taken earlier with
    // QProcessEnvironment::systemEnvironment() does not have the variable, so serve first and copy
    // afterwards.
    qputenv("ZARMOT_UPDATE_HOST", server.hostAndPort().toUtf8());
}

QString UpdateDocumentMaker::applName(const QString& applType, int index)
{
    // Only the first letter changes: "launcher" with index 0 gives "Zarmot Launcher #0". An empty
    // type stays empty, as left() and mid() accept that.
    const QString type = applType.left(1).toUpper() + applType.mid(1);
    return QStringLiteral("Zarmot %1 #%2").arg(type).arg(index);
}

QString UpdateDocumentMaker::installerUrl(
    const QString& applType, const QString& version, const QString& target)
{
    // Both values go into one arg() call, which replaces the markers in a single pass, so a "%1"
    // or "%2" inside a value is not replaced in turn.
    return QStringLiteral("/Zarmot/Installer/%1/%2")
        .arg(target, installerFileName(applType, version, target));
}

QString UpdateDocumentMaker::installerFileName(
    const QString& applType, const QString& version, const QString& target)
{
    return QStringLiteral("zarmot-%1-%2-%3.bin").arg(applType, version, target);
}
