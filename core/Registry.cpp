#include "Registry.h"

#include "core/JsonFileReader.h"
#include "core/TextFileWriter.h"
#include "platform/NativeRegistry.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace {
const QString Applications = QStringLiteral("applications");
const QString ApplTypeKey = QStringLiteral("appl_type");
const QString VersionsKey = QStringLiteral("versions");
const QString ApplNameKey = QStringLiteral("applname");
const QString EditionKey = QStringLiteral("edition");
const QString VersionKey = QStringLiteral("version");
const QString PathKey = QStringLiteral("path");
const QString UninstallerPathKey = QStringLiteral("uninstaller_path");

const QString Insert = QStringLiteral("insert");
const QString Update = QStringLiteral("update");
const QString Delete = QStringLiteral("delete");

const QString Editor = QStringLiteral("editor");

const QString AddedText = QStringLiteral("added: applType[%1] edition[%2] version[%3]");
const QString UpdatedText = QStringLiteral("updated: applType[%1] edition[%2] version[%3]");
const QString DeletedText = QStringLiteral("deleted: applType[%1] edition[%2] version[%3]");
const QString AbsentText = QStringLiteral("Version does not exist in registry: [%1][%2][%3]");

// The uninstall subkeys whose display name names one of our products, in the order the registry
// lists their values; a subkey may appear more than once.
QStringList productSubkeys(const QSettings& settings)
{
    static const QString DisplayName = QStringLiteral("DisplayName");
    static const QString LauncherName = QStringLiteral("Pelmar Zarmot Launcher");
    static const QString EditorName = QStringLiteral("Pelmar Zarmot Editor");
    QStringList subkeys;
    const QStringList keys = settings.allKeys();
    for (const QString& key : keys) {
        if (!key.contains(DisplayName))
            continue;
        const QString name = NativeRegistry::readText(settings, key);
        if (name.contains(LauncherName) || name.contains(EditorName))
            subkeys.append(key.section(QLatin1Char('/'), 0, 0));
    }
    return subkeys;
}

EditorInfo readEntry(const QSettings& settings, const QString& subkey)
{
    const auto value = [&](const char* name) {
        return NativeRegistry::readText(settings, subkey + QLatin1Char('/') + QLatin1String(name));
    };
    return EditorInfo(value("AppType"), value("AppName"), value("AppEdition"), value("AppVersion"),
        value("EditorPath"), value("UninstallString"));
}

int indexOfGroup(const QJsonArray& applications, const QString& applType)
{
    for (int i = 0; i < applications.size(); ++i) {
        if (applications.at(i).toObject().value(ApplTypeKey).toString() == applType)
            return i;
    }
    return -1;
}

int indexOfVersion(const QJsonArray& versions, const EditorInfo& entry)
{
    for (int i = 0; i < versions.size(); ++i) {
        const QJsonObject element = versions.at(i).toObject();
        if (element.value(VersionKey).toString() == entry.getVersion()
            && element.value(EditionKey).toString() == entry.getEdition())
            return i;
    }
    return -1;
}

QString entryText(const QString& pattern, const EditorInfo& entry)
{
    return pattern.arg(entry.getApplType(), entry.getEdition(), entry.getVersion());
}

EditorInfo fromVersionJson(const QString& applType, const QJsonObject& element)
{
    return EditorInfo(applType, element.value(ApplNameKey).toString(),
        element.value(EditionKey).toString(), element.value(VersionKey).toString(),
        element.value(PathKey).toString(), element.value(UninstallerPathKey).toString());
}
} // namespace

Registry::Registry(const QString& filePath, QObject* parent)
    : QObject(parent)
    , filePath(filePath)
{
}

bool Registry::readFile()
{
    JsonFileReader reader(filePath);
    if (!reader.read()) {
        readWindowsRegistry();
        if (!reader.read()) {
            errorMessage = QStringLiteral("Failed to read registry: %1").arg(errorMessage);
            return false;
        }
    }
    message = QStringLiteral("Registry is read: %1").arg(filePath);
    doc = reader.document;
    return true;
}

bool Registry::updateFile()
{
    TextFileWriter writer(filePath);
    if (!writer.updateFile(QString::fromUtf8(doc.toJson(QJsonDocument::Indented)))) {
        errorMessage
            = QStringLiteral("Failed to update registry: %1").arg(writer.getErrorMessage());
        return false;
    }
    message = QStringLiteral("Registry is updated: %1").arg(filePath);
    return true;
}

void Registry::readWindowsRegistry()
{
    const std::unique_ptr<QSettings> settings = NativeRegistry::open(NativeRegistry::UninstallKey);
    const QStringList subkeys = productSubkeys(*settings);
    clearApplications();
    for (const QString& subkey : subkeys) {
        const EditorInfo entry = readEntry(*settings, subkey);
        if (entry.isValid())
            modifyVersion(Insert, entry);
    }
    updateFile();
}

void Registry::clearApplications()
{
    QJsonObject root = doc.object();
    root.insert(Applications, QJsonArray());
    doc.setObject(root);
}

QJsonObject Registry::toVersionJson(const EditorInfo& entry) const
{
    return QJsonObject {
        { ApplTypeKey, entry.getApplType() },
        { ApplNameKey, entry.getApplName() },
        { EditionKey, entry.getEdition() },
        { VersionKey, entry.getVersion() },
        { PathKey, entry.getPath() },
        { UninstallerPathKey, entry.getUninstallerPath() },
    };
}

void Registry::modifyVersion(const QString& action, const EditorInfo& entry)
{
    QJsonObject root = doc.object();
    QJsonArray applications = root.value(Applications).toArray();
    const int groupIndex = indexOfGroup(applications, entry.getApplType());
    if (groupIndex >= 0) {
        QJsonObject group = applications.at(groupIndex).toObject();
        QJsonArray versions = group.value(VersionsKey).toArray();
        if (!modifyGroupVersions(versions, action, entry))
            return;
        group.insert(VersionsKey, versions);
        applications.replace(groupIndex, group);
    } else if (action == Insert) {
        applications.append(QJsonObject {
            { ApplTypeKey, entry.getApplType() },
            { VersionsKey, QJsonArray { toVersionJson(entry) } },
        });
        message = entryText(AddedText, entry);
    } else {
        message = entryText(AbsentText, entry);
        return;
    }
    root.insert(Applications, applications);
    doc.setObject(root);
}

QList<EditorInfo> Registry::getInstalledVersionList(const QString& applType)
{
    readWindowsRegistry();
    QList<EditorInfo> list;
    const QJsonArray applications = doc.object().value(Applications).toArray();
    for (const QJsonValue& groupValue : applications) {
        const QJsonObject group = groupValue.toObject();
        if (group.value(ApplTypeKey).toString() != applType)
            continue;
        const QJsonArray versions = group.value(VersionsKey).toArray();
        for (const QJsonValue& element : versions)
            list.append(fromVersionJson(applType, element.toObject()));
    }
    return list;
}

EditorInfo Registry::findVersion(const ApplVersion& wanted)
{
    EditorInfo found;
    const QList<EditorInfo> list = getInstalledVersionList(wanted.getApplType());
    for (const EditorInfo& entry : list) {
        if (entry.isSameVersion(wanted))
            found = entry;
    }
    return found;
}

EditorInfo Registry::findEditorForVersion(const ApplVersion& wanted)
{
    QList<EditorInfo> list = getInstalledVersionList(Editor);
    if (list.isEmpty())
        return EditorInfo();
    sortByVersionDescending(list);
    const auto firstWhere
        = [&list](const auto& holds) { return std::find_if(list.cbegin(), list.cend(), holds); };
    auto found
        = firstWhere([&wanted](const EditorInfo& entry) { return entry.isSameVersion(wanted); });
    if (found != list.cend())
        return *found;
    found = firstWhere([&wanted](const EditorInfo& entry) { return entry.isOtherEdition(wanted); });
    if (found != list.cend())
        return *found;
    const EditorInfo& newest = list.first();
    if (!newest.isSameApplication(wanted)) {
        found = firstWhere(
            [&newest](const EditorInfo& entry) { return entry.isOtherEdition(newest); });
        if (found != list.cend())
            return *found;
    }
    return newest;
}

EditorInfo Registry::getLatestRevision(const ApplVersion& installed)
{
    EditorInfo latest;
    const QList<EditorInfo> list = getInstalledVersionList(installed.getApplType());
    for (const EditorInfo& entry : list) {
        const bool candidate = entry.isNewerRevision(installed) || entry.isSameVersion(installed);
        if (candidate && entry.isNewerThan(latest))
            latest = entry;
    }
    return latest;
}

EditorInfo Registry::getLatestVersion(const QString& applType)
{
    EditorInfo latest;
    const QList<EditorInfo> list = getInstalledVersionList(applType);
    for (const EditorInfo& entry : list) {
        if (entry.isReleaseOrLauncher() && entry.isNewerThan(latest))
            latest = entry;
    }
    return latest;
}

QList<EditorInfo> Registry::getReleaseEditorList()
{
    QList<EditorInfo> releases;
    const QList<EditorInfo> list = getInstalledVersionList(Editor);
    for (const EditorInfo& entry : list) {
        if (entry.isRelease())
            releases.append(entry);
    }
    return releases;
}

bool Registry::modifyGroupVersions(
    QJsonArray& versions, const QString& action, const EditorInfo& entry)
{
    const int index = indexOfVersion(versions, entry);
    if (index < 0) {
        if (action != Insert) {
            message = entryText(AbsentText, entry);
            return false;
        }
        versions.append(toVersionJson(entry));
        message = entryText(AddedText, entry);
        return true;
    }
    if (action == Delete) {
        versions.removeAt(index);
        message = entryText(DeletedText, entry);
        return true;
    }
    if (action != Insert && action != Update)
        return false;
    versions.replace(index, toVersionJson(entry));
    message = entryText(UpdatedText, entry);
    return true;
}

void sortByVersionDescending(QList<EditorInfo>& list)
{
    std::sort(list.begin(), list.end(),
        [](const EditorInfo& a, const EditorInfo& b) { return b.compareVersion(a) < 0; });
}
