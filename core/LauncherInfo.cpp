/*
 * Builds the launcher's record by passing fixed type and edition texts to the base class, so a
 * caller or a JSON object supplies just the name, the version and the two paths.
 */
#include "LauncherInfo.h"

namespace {
const QString Launcher = QStringLiteral("launcher");
const QString Release = QStringLiteral("release");
} // namespace

LauncherInfo::LauncherInfo(const QString& applName, const QString& version, const QString& path,
    const QString& uninstallerPath)
    : EditorInfo(Launcher, applName, Release, version, path, uninstallerPath)
{
}

LauncherInfo::LauncherInfo(const QJsonObject& object, bool* error, QObject* parent)
    : EditorInfo(Launcher, jsonText(object, QStringLiteral("applname")), Release,
        jsonText(object, QStringLiteral("version")), jsonText(object, QStringLiteral("path")),
        jsonText(object, QStringLiteral("uninstaller_path")), parent)
{
    if (error)
        *error = false;
}

LauncherInfo::~LauncherInfo() = default;

// Type and edition are left out because the JSON constructor supplies them again when the object
// is read back.
QJsonObject LauncherInfo::toJson() const
{
    return QJsonObject {
        { QStringLiteral("applname"), applName },
        { QStringLiteral("version"), version },
        { QStringLiteral("path"), path },
        { QStringLiteral("uninstaller_path"), uninstallerPath },
    };
}
