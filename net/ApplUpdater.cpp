#include "ApplUpdater.h"

#include "core/ProcessLauncher.h"
#include "core/Registry.h"
#include "core/Utility.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>

namespace {
const QString Editor = QStringLiteral("editor");
const QString FormatVersionKey = QStringLiteral("1.0.0");
} // namespace

ApplUpdater::ApplUpdater(ProcessLauncher* launcher)
    : QObject(launcher)
    , launcher(launcher)
{
}

ApplUpdater::~ApplUpdater() = default;

bool ApplUpdater::setApplUpdateInfo(const QString& text)
{
    if (!parseJson(text.isEmpty() ? getDefaultUpdateInfoJson() : text))
        return false;
    // Built aside and swapped in only when the document is accepted, so that a refused document
    // leaves what the last accepted one offered.
    const QJsonObject content = updateDocument.object().value(FormatVersionKey).toObject();
    if (content.isEmpty())
        return false;
    QList<WebUpdateInfo> webVersions;
    for (const QJsonValue& element : content.value(QStringLiteral("web_versions")).toArray()) {
        bool error = false;
        const WebUpdateInfo info(QString(), element.toObject(), &error);
        if (!info.isInvalid())
            webVersions.append(info);
    }
    QList<ApplUpdateInfo> updates;
    const QJsonObject appVersions = content.value(QStringLiteral("app_versions")).toObject();
    for (const QJsonValue& element : appVersions.value(QStringLiteral("updates")).toArray()) {
        bool error = false;
        updates.append(ApplUpdateInfo(element.toObject(), &error));
    }
    webUpdateInfoList.swap(webVersions);
    applUpdateInfoList.swap(updates);
    message = QStringLiteral("ApplUpdateInfo set.");
    return true;
}

bool ApplUpdater::parseJson(const QString& text)
{
    QJsonParseError parseError;
    updateDocument = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error == QJsonParseError::NoError)
        return true;
    errorMessage = QStringLiteral("Failed to parse JSON document: code[%1] message[%2]")
                       .arg(parseError.error)
                       .arg(parseError.errorString());
    return false;
}

QString ApplUpdater::getDefaultUpdateInfoJson() const
{
    const QJsonObject appVersions {
        { QStringLiteral("update_date"), QString() },
        { QStringLiteral("updates"), QJsonArray() },
    };
    const QJsonObject content {
        { QStringLiteral("app_versions"), appVersions },
        { QStringLiteral("web_versions"), QJsonArray() },
    };
    const QJsonObject root { { FormatVersionKey, content } };
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

void ApplUpdater::setRegistry(Registry* registry)
{
    this->registry = registry;
}

QList<ApplUpdateInfo> ApplUpdater::getApplUpdateInfoList(const QString& applType) const
{
    QList<ApplUpdateInfo> entries;
    for (const ApplUpdateInfo& entry : applUpdateInfoList) {
        if (entry.isApplType(applType))
            entries.append(entry);
    }
    return entries;
}

EditorInfo ApplUpdater::findEditorInfo(const QString& version) const
{
    for (const ApplUpdateInfo& entry : getApplUpdateInfoList(Editor)) {
        if (entry.getVersion() == version)
            return EditorInfo(entry.getApplType(), QString(), entry.getVersion());
    }
    return EditorInfo(QString(), QString(), version);
}

bool ApplUpdater::getEditorDownloadInfo(const QString& version, QString& applName,
    QString& versionLabel, QString& url, QString& fileName)
{
    const EditorInfo reference = findEditorInfo(version);
    if (reference.isEmpty())
        return false;
    const QString target = launcher->getTargetSystemName();
    QString name, label, address, file;
    for (const ApplUpdateInfo& entry : applUpdateInfoList) {
        if (entry.getApplType() != reference.getApplType()
            || entry.getVersion() != reference.getVersionLabel())
            continue;
        label = entry.getVersionLabel();
        // A server may list a version once per target system: the installable list offers the
        // entry that has this target, so its installer is the one to fetch.
        if (!isInstallableHere(entry))
            continue;
        name = entry.getApplName();
        address = entry.urlByTarget.value(target);
        file = entry.fileNameByTarget.value(target);
        break;
    }
    if (address.isEmpty() || file.isEmpty()) {
        errorMessage = QStringLiteral("Download failed: unknown URL or file name: %1 %2 (%3)")
                           .arg(reference.getApplType(), label, target);
        return false;
    }
    applName = name;
    versionLabel = label;
    url = address;
    fileName = file;
    return true;
}

QList<ApplUpdateInfo> ApplUpdater::getInstallableVersionList(
    const QList<EditorInfo>& installedVersions, bool showAll) const
{
    QList<ApplUpdateInfo> candidates;
    for (const ApplUpdateInfo& entry : getApplUpdateInfoList(Editor)) {
        if (isInstallableHere(entry))
            candidates.append(entry);
    }
    if (!showAll) {
        // One entry per numeric major.minor: the earliest whose major.minor text matches that
        // of the group's last entry.
        QStringList keys;
        QHash<QString, QList<ApplUpdateInfo>> groups;
        for (const ApplUpdateInfo& entry : candidates) {
            const QString key = entry.getNumericMajorMinor();
            if (key.isEmpty())
                continue;
            if (!groups.contains(key))
                keys.append(key);
            groups[key].append(entry);
        }
        candidates.clear();
        for (const QString& key : keys) {
            const QList<ApplUpdateInfo>& group = groups[key];
            const QString lastText = group.last().getVersion();
            for (const ApplUpdateInfo& entry : group) {
                if (compareMajorMinor(entry.getVersion(), lastText) == 0) {
                    candidates.append(entry);
                    break;
                }
            }
        }
    }
    QSet<QString> installedTexts;
    for (const EditorInfo& installed : installedVersions)
        installedTexts.insert(installed.getVersion());
    QList<ApplUpdateInfo> offered;
    for (const ApplUpdateInfo& entry : candidates) {
        if (!installedTexts.contains(entry.getVersion()))
            offered.append(entry);
    }
    std::sort(offered.begin(), offered.end(),
        [](const ApplUpdateInfo& a, const ApplUpdateInfo& b) { return b.compareVersion(a) < 0; });
    return offered;
}

ApplUpdateInfo ApplUpdater::getRecentVersionInfo(const ApplVersion& installed) const
{
    if (installed.isLauncher())
        return ApplUpdateInfo();
    const EditorInfo reference = registry->getLatestVersion(installed.getApplType());
    return newestQualifying(
        [&](const ApplUpdateInfo& entry) { return entry.isNewerMajorMinor(reference); });
}

ApplUpdateInfo ApplUpdater::getUpdatingVersionInfo(const ApplVersion& installed) const
{
    if (installed.isLauncher())
        return ApplUpdateInfo();
    const EditorInfo reference = registry->getLatestRevision(installed);
    return newestQualifying(
        [&](const ApplUpdateInfo& entry) { return entry.isNewerRevision(reference); });
}

ApplUpdateInfo ApplUpdater::getNewVersionInfo(const QString& applType) const
{
    const EditorInfo reference = registry->getLatestVersion(applType);
    return newestQualifying([&](const ApplUpdateInfo& entry) {
        return entry.isApplType(applType) && (reference.isEmpty() || entry.isNewerThan(reference));
    });
}

WebUpdateInfo ApplUpdater::getWebUpdateInfo(const QString& type) const
{
    for (const WebUpdateInfo& entry : webUpdateInfoList) {
        if (!entry.isInvalid() && entry.getType() == type)
            return entry;
    }
    return WebUpdateInfo(type, QString(), QString());
}

bool ApplUpdater::isInstallableHere(const ApplUpdateInfo& entry) const
{
    const QString target = launcher->getTargetSystemName();
    return !entry.urlByTarget.value(target).isEmpty()
        && !entry.fileNameByTarget.value(target).isEmpty();
}

template<typename Qualifies> ApplUpdateInfo ApplUpdater::newestQualifying(Qualifies qualifies) const
{
    ApplUpdateInfo result;
    for (const ApplUpdateInfo& entry : applUpdateInfoList) {
        if (!qualifies(entry) || !isInstallableHere(entry))
            continue;
        if (result.isEmpty() || entry.compareVersion(result) > 0)
            result = entry;
    }
    return result;
}
