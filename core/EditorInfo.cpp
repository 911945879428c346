/*
 * Converts the record of one installed application to and from JSON, in a full form and in a
 * compact one that holds only type, edition and version. Reading goes through jsonText, which
 * replaces an unusable value with a fallback, so even a sparse object gives a record. Whether that
 * record is complete is a separate question, answered by isValid. A round trip through the compact
 * form loses the name and both paths.
 */
#include "EditorInfo.h"

#include <QJsonValue>

QString jsonText(const QJsonObject& object, const QString& key, const QString& fallback)
{
    const QJsonValue value = object.value(key);
    // Nothing is converted: a number such as 5 counts as missing, and so does an empty string.
    if (!value.isString() || value.toString().isEmpty())
        return fallback;
    return value.toString();
}

EditorInfo::EditorInfo(QObject* parent)
    : ApplVersion(parent)
{
}

EditorInfo::EditorInfo(const QString& applType, const QString& applName, const QString& edition,
    const QString& version, const QString& path, const QString& uninstallerPath, QObject* parent)
    : ApplVersion(applType, applName, edition, version, parent)
    , path(path)
    , uninstallerPath(uninstallerPath)
{
}

EditorInfo::EditorInfo(
    const QString& applType, const QString& edition, const QString& version, QObject* parent)
    : ApplVersion(applType, QString(), edition, version, parent)
{
}

EditorInfo::EditorInfo(bool compact, const QJsonObject& object, bool* error, QObject* parent)
    : ApplVersion(parent)
{
    // Only the full form has a default type: without "appl_type" it reads as "editor", while the
    // compact form leaves the type empty.
    const QString type = compact
        ? jsonText(object, QStringLiteral("appl_type"))
        : jsonText(object, QStringLiteral("appl_type"), QStringLiteral("editor"));
    const QString name = compact ? QString() : jsonText(object, QStringLiteral("applname"));
    setApplVersion(type, name, jsonText(object, QStringLiteral("edition")),
        jsonText(object, QStringLiteral("version")));
    if (!compact) {
        path = jsonText(object, QStringLiteral("path"));
        uninstallerPath = jsonText(object, QStringLiteral("uninstaller_path"));
    }
    if (error)
        *error = false;
}

// The base gets a null parent, not the source's. The assignment operator then copies the fields,
// so a new field has to be added there only.
EditorInfo::EditorInfo(const EditorInfo& other)
    : ApplVersion(nullptr)
{
    *this = other;
}

EditorInfo& EditorInfo::operator=(const EditorInfo& other)
{
    ApplVersion::operator=(other);
    path = other.path;
    uninstallerPath = other.uninstallerPath;
    return *this;
}

EditorInfo::~EditorInfo() = default;

bool EditorInfo::isValid() const
{
    // A record read from the compact form fails here, because its paths were never filled.
    return !isEmpty() && !applName.isEmpty() && !path.isEmpty() && !uninstallerPath.isEmpty();
}

QJsonObject EditorInfo::toJson(bool compact) const
{
    QJsonObject object {
        { QStringLiteral("appl_type"), applType },
        { QStringLiteral("edition"), edition },
        { QStringLiteral("version"), version },
    };
    if (compact)
        return object;
    object.insert(QStringLiteral("applname"), applName);
    object.insert(QStringLiteral("path"), path);
    object.insert(QStringLiteral("uninstaller_path"), uninstallerPath);
    return object;
}
