#include "ApplInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <algorithm>

#include "core/JsonFileReader.h"
#include "core/TextFileWriter.h"
#include "core/Utility.h"
#include "platform/PlatformSettings.h"

namespace {
const QString FormatVersionKey = QStringLiteral("1.0.0");
const QString LauncherKey = QStringLiteral("launcher");
const QString EditorKey = QStringLiteral("editor");
const QString HistoriesKey = QStringLiteral("histories");
const QString SelectedApplTypeKey = QStringLiteral("selected_appl_type");
const QString SelectedVersionKey = QStringLiteral("selected_version");
const QString PinnedVersionKey = QStringLiteral("pinned_version");
const QString WebVersionsKey = QStringLiteral("web_versions");
const QString ProxyInfoKey = QStringLiteral("proxy_info");
const QString LocaleKey = QStringLiteral("locale");

// The application type whose default and pinned versions the file's reader and full writer use.
const QString EditorType = QStringLiteral("editor");
const QString NewsWeb = QStringLiteral("newsweb");
const QString HowtoWeb = QStringLiteral("howtoweb");
const QString UnseenWebVersion = QStringLiteral("0.0.0.0");

const QString InstallerKeys[]
    = { QStringLiteral("launcher_installer_web"), QStringLiteral("editor_installer_web") };
const QString UrlQuery = QStringLiteral("?t=pe1");

QString defaultWebPath(const QString& key)
{
    static const QHash<QString, QString> paths {
        { QStringLiteral("launcher_info_web"),
            QStringLiteral("/Zarmot/Launcher/UpdateInfo/updateinfo.json") },
        { NewsWeb, QStringLiteral("/Zarmot/Launcher/%1/NewsWeb/news.htm") },
        { HowtoWeb, QStringLiteral("/Zarmot/Launcher/%1/HowtoWeb/support.htm") },
        { QStringLiteral("launcher_history_web"),
            QStringLiteral("/Zarmot/Launcher/%1/History/Launcher.htm") },
        { QStringLiteral("editor_history_web"),
            QStringLiteral("/Zarmot/Launcher/%1/History/Editor.htm") },
    };
    return paths.value(key);
}

// A stored page address comes from the update document, which arrives over plain HTTP, and the
// page is shown with scripts on: only an http address or a path on the update server is taken.
bool isWebPageAddress(const QString& url)
{
    return url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1Char('/'));
}

// The address of a seen page once the update document has given one, else the server's default.
QString webPagePath(const WebUpdateInfo& seen, const QString& key)
{
    if (seen.isInvalid() || !isWebPageAddress(seen.getUrl()))
        return defaultWebPath(key);
    return seen.getUrl();
}

QJsonArray compactArray(const QList<EditorInfo>& versions)
{
    QJsonArray array;
    for (const EditorInfo& version : versions)
        array.append(version.toJson(true));
    return array;
}
} // namespace

ApplInfo::ApplInfo(const QString& filePath, bool testMode, QObject* parent)
    : QObject(parent)
    , launcherInfo(QString(), QString(), QString(), QString())
    , selectedApplType(EditorType)
    , filePath(filePath)
    , webRoot(QStringLiteral("http://") + PlatformSettings::updateHost()
          + (testMode ? QStringLiteral("/Test") : QString()))
    , newsWebVersion(NewsWeb, UnseenWebVersion, QString())
    , howtoWebVersion(HowtoWeb, UnseenWebVersion, QString())
    , locale(PlatformSettings::systemLocaleName())
    , proxyServerInfo(false, ProxyServerInfo::defaultIp(), ProxyServerInfo::defaultPort())
{
}

ApplInfo::~ApplInfo() = default;

bool ApplInfo::loadFile()
{
    JsonFileReader reader(filePath);
    if (!reader.read()) {
        errorMessage
            = QStringLiteral("Failed to load ApplInfo file: %1").arg(reader.getErrorMessage());
        return false;
    }
    message = QStringLiteral("ApplInfo file loaded: %1").arg(filePath);
    doc = reader.document;
    const QJsonObject sections = doc.object().value(FormatVersionKey).toObject();
    if (sections.isEmpty())
        return false;
    // Every section is read even after a gap, so that a repair keeps all that could be read.
    bool complete = readLauncherInfo(sections);
    complete &= readEditorInfo(sections);
    complete &= readHistoryInfo(sections);
    complete &= readSelectedApplType(sections);
    readSelectedVersionInfo(sections);
    readPinnedVersionInfo(sections);
    complete &= readWebVersionInfo(sections);
    complete &= readProxyServerInfo(sections);
    complete &= readLocale(sections);
    return complete;
}

bool ApplInfo::createFile()
{
    const QString text = buildDocument();
    if (!keepCopyOfFile())
        return false;
    TextFileWriter writer(filePath);
    if (!writer.createFile(text)) {
        errorMessage
            = QStringLiteral("Failed to create ApplInfo file: %1").arg(writer.getErrorMessage());
        return false;
    }
    message = QStringLiteral("ApplInfo file created: %1").arg(filePath);
    return true;
}

bool ApplInfo::updateFile()
{
    TextFileWriter writer(filePath);
    if (!writer.updateFile(documentText())) {
        errorMessage
            = QStringLiteral("Failed to update ApplInfo file: %1").arg(writer.getErrorMessage());
        return false;
    }
    message = QStringLiteral("ApplInfo file updated: %1").arg(filePath);
    return true;
}

QString ApplInfo::buildDocument()
{
    writeLauncherInfo(launcherInfo);
    writeEditorInfo(currentEditor);
    writeHistoryInfo();
    writeSelectedVersionInfo();
    setJsonValue(LocaleKey, locale);
    writeProxyServerInfo(proxyServerInfo);
    writeWebVersionInfo(newsWebVersion, howtoWebVersion);
    return documentText();
}

void ApplInfo::writeLauncherInfo(const LauncherInfo& info)
{
    setJsonObject(LauncherKey, info.toJson());
}

void ApplInfo::writeEditorInfo(const EditorInfo& info)
{
    setJsonObject(EditorKey, info.toJson(false));
}

void ApplInfo::writeHistoryInfo()
{
    QJsonArray array;
    for (const HistoryInfo& entry : qAsConst(histories))
        array.append(entry.toJson());
    setJsonArray(HistoriesKey, array);
}

void ApplInfo::writeSelectedVersionInfo()
{
    setJsonValue(SelectedApplTypeKey, selectedApplType);
    setJsonObject(SelectedVersionKey,
        QJsonObject { { EditorType, selectedVersions[EditorType].toJson(true) } });
    setJsonObject(
        PinnedVersionKey, QJsonObject { { EditorType, compactArray(pinnedVersions[EditorType]) } });
}

void ApplInfo::writePinnedVersionInfo()
{
    setJsonObject(PinnedVersionKey,
        QJsonObject { { selectedApplType, compactArray(pinnedVersions[selectedApplType]) } });
}

void ApplInfo::writeWebVersionInfo(const WebUpdateInfo& news, const WebUpdateInfo& howto)
{
    setJsonObject(
        WebVersionsKey, QJsonObject { { NewsWeb, news.toJson() }, { HowtoWeb, howto.toJson() } });
}

void ApplInfo::writeProxyServerInfo(const ProxyServerInfo& info)
{
    setJsonObject(ProxyInfoKey, info.toJson());
}

void ApplInfo::setJsonValue(const QString& key, const QJsonValue& value)
{
    QJsonObject top = doc.object();
    QJsonObject sections = top.value(FormatVersionKey).toObject();
    sections.insert(key, value);
    top.insert(FormatVersionKey, sections);
    doc.setObject(top);
}

void ApplInfo::setJsonObject(const QString& key, const QJsonObject& value)
{
    setJsonValue(key, value);
}

void ApplInfo::setJsonArray(const QString& key, const QJsonArray& value)
{
    setJsonValue(key, value);
}

bool ApplInfo::setLocale(const QString& name)
{
    setJsonValue(LocaleKey, name);
    locale = name;
    return true;
}

bool ApplInfo::setAllowAllVersions(bool allow)
{
    allowAllVersions = allow;
    return true;
}

bool ApplInfo::getAllowAllVersions(bool& allow) const
{
    allow = allowAllVersions;
    return true;
}

void ApplInfo::appendHistoryInfo(const HistoryInfo& entry)
{
    const HistoryInfo stored = findHistoryInfo(entry);
    if (stored.getSerialNo() > 0)
        removeHistoryInfo(stored.getSerialNo());
    sortHistoriesBySerialNo();
    HistoryInfo added(entry);
    added.setSerialNo(histories.isEmpty() ? 1 : histories.first().getSerialNo() + 1);
    added.setTimestamp(getCurrentDateTimeString());
    histories.append(added);
    writeHistoryInfo();
    message = QStringLiteral("HistoryInfo added: serial_no=%1").arg(added.getSerialNo());
}

void ApplInfo::deleteHistoryInfo(const HistoryInfo& entry)
{
    if (!removeHistoryInfo(entry.getSerialNo()))
        return;
    writeHistoryInfo();
    message = QStringLiteral("HistoryInfo deleted: serial_no=%1").arg(entry.getSerialNo());
}

HistoryInfo ApplInfo::findHistoryInfo(const HistoryInfo& entry) const
{
    for (const HistoryInfo& stored : histories) {
        if (stored.getOpenFilePath() == entry.getOpenFilePath())
            return stored;
    }
    HistoryInfo notFound(entry);
    notFound.setSerialNo(0);
    return notFound;
}

QList<HistoryInfo> ApplInfo::getHistoryInfoList()
{
    sortHistoriesBySerialNo();
    QList<HistoryInfo> list;
    for (const HistoryInfo& entry : qAsConst(histories)) {
        if (entry.getSerialNo() > 0 && entry.isApplType(selectedApplType))
            list.append(entry);
    }
    return list;
}

void ApplInfo::addPinnedVersionInfo(const EditorInfo& version)
{
    pinnedVersions[selectedApplType].append(version);
    message = QStringLiteral("Version is pinned on: %1 %2 %3")
                  .arg(selectedApplType, version.getEdition(), version.getVersion());
    writePinnedVersionInfo();
}

void ApplInfo::deletePinnedVersionInfo(const EditorInfo& version)
{
    QList<EditorInfo>& pinned = pinnedVersions[selectedApplType];
    for (int i = pinned.size() - 1; i >= 0; --i) {
        if (!pinned.at(i).isSameVersion(version))
            continue;
        pinned.removeAt(i);
        message = QStringLiteral("Version is pinned off: %1 %2 %3")
                      .arg(selectedApplType, version.getEdition(), version.getVersion());
    }
    writePinnedVersionInfo();
}

bool ApplInfo::isPinnedVersion(const EditorInfo& version) const
{
    const QList<EditorInfo> pinned = pinnedVersions.value(selectedApplType);
    return std::any_of(pinned.cbegin(), pinned.cend(),
        [&version](const EditorInfo& entry) { return entry.isSameVersion(version); });
}

EditorInfo ApplInfo::getSelectedVersion() const
{
    return selectedVersions.value(selectedApplType);
}

bool ApplInfo::hasSelectedVersion() const
{
    return !getSelectedVersion().isEmpty();
}

bool ApplInfo::isSelectedVersion(const EditorInfo& version) const
{
    return getSelectedVersion().isSameVersion(version);
}

bool ApplInfo::isWebVersionUpToDate(const QString& key, const WebUpdateInfo& serverVersion) const
{
    bool ok = false;
    if (key == NewsWeb)
        return newsWebVersion.compareVersion(serverVersion, &ok) >= 0;
    if (key == HowtoWeb)
        return howtoWebVersion.compareVersion(serverVersion, &ok) >= 0;
    return false;
}

bool ApplInfo::setWebVersion(const QString& key, const WebUpdateInfo& version)
{
    if (key == NewsWeb) {
        writeWebVersionInfo(version, howtoWebVersion);
        newsWebVersion = version;
    } else if (key == HowtoWeb) {
        writeWebVersionInfo(newsWebVersion, version);
        howtoWebVersion = version;
    } else {
        return false;
    }
    // The caller learns the outcome of the save from message or errorMessage only.
    updateFile();
    return true;
}

bool ApplInfo::getLocale(QString& name) const
{
    name = locale;
    return true;
}

QString ApplInfo::getLockFileName() const
{
    return QStringLiteral("%1/%2").arg(
        QFileInfo(filePath).path(), QStringLiteral("ZarmotManager.lock"));
}

QString ApplInfo::getUrl(const QString& key, const QString& extra) const
{
    QString path = serverPath(key, extra);
    path.replace(QLatin1String("%1"), locale);
    // Addresses that are already absolute keep their host; the scheme is matched as written.
    if (path.startsWith(QLatin1String("http://")) || path.startsWith(QLatin1String("file://")))
        return path + UrlQuery;
    return webRoot + path + UrlQuery;
}

void ApplInfo::emitSignalHistoryInfoUpdated()
{
    emit signalHistoryInfoUpdated();
}

void ApplInfo::emitSignalCurrentEditorInfoUpdated()
{
    emit signalCurrentEditorInfoUpdated();
}

void ApplInfo::emitSignalPinnedVersionInfoUpdated()
{
    emit signalPinnedVersionInfoUpdated();
}

void ApplInfo::followHistoriesOnDisk()
{
    if (watcher)
        return;
    watcher = new QFileSystemWatcher(this);
    connect(watcher, SIGNAL(fileChanged(QString)), this, SLOT(fileChangedOnDisk()));
    watcher->addPath(filePath);
}

void ApplInfo::fileChangedOnDisk()
{
    // Every save replaces the file by a rename, which ends the watch of the replaced file.
    if (!watcher->files().contains(filePath))
        watcher->addPath(filePath);
    JsonFileReader reader(filePath);
    if (!reader.read())
        return;
    const QJsonObject sections = reader.document.object().value(FormatVersionKey).toObject();
    const QJsonValue onDisk = sections.value(HistoriesKey);
    // This run's own saves leave the file as it is held here; a file without the section is
    // damaged and gives nothing to follow.
    if (!onDisk.isArray() || onDisk == doc.object().value(FormatVersionKey)[HistoriesKey])
        return;
    readHistoryInfo(sections);
    writeHistoryInfo();
    message = QStringLiteral("HistoryInfo reloaded: %1").arg(filePath);
    emitSignalHistoryInfoUpdated();
}

bool ApplInfo::readLauncherInfo(const QJsonObject& sections)
{
    const QJsonObject object = sections.value(LauncherKey).toObject();
    launcherInfo = LauncherInfo(object, nullptr);
    return !object.isEmpty();
}

bool ApplInfo::readEditorInfo(const QJsonObject& sections)
{
    const QJsonObject object = sections.value(EditorKey).toObject();
    currentEditor = EditorInfo(false, object, nullptr);
    return !object.isEmpty();
}

bool ApplInfo::readHistoryInfo(const QJsonObject& sections)
{
    histories.clear();
    bool complete = true;
    const QJsonArray array = sections.value(HistoriesKey).toArray();
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        bool error = false;
        const HistoryInfo entry(object, &error);
        if (object.isEmpty() || error) {
            message = QStringLiteral("Registory file is edit.");
            complete = false;
            continue;
        }
        histories.append(entry);
    }
    return complete;
}

bool ApplInfo::readSelectedApplType(const QJsonObject& sections)
{
    selectedApplType = sections.value(SelectedApplTypeKey).toString();
    if (!selectedApplType.isEmpty())
        return true;
    selectedApplType = EditorType;
    return false;
}

void ApplInfo::readSelectedVersionInfo(const QJsonObject& sections)
{
    const QJsonObject object = sections.value(SelectedVersionKey).toObject();
    selectedVersions[EditorType] = EditorInfo(true, object.value(EditorType).toObject(), nullptr);
}

void ApplInfo::readPinnedVersionInfo(const QJsonObject& sections)
{
    QList<EditorInfo>& pinned = pinnedVersions[EditorType];
    pinned.clear();
    const QJsonObject object = sections.value(PinnedVersionKey).toObject();
    const QJsonArray array = object.value(EditorType).toArray();
    for (const QJsonValue& element : array)
        pinned.append(EditorInfo(true, element.toObject(), nullptr));
}

bool ApplInfo::readWebVersionInfo(const QJsonObject& sections)
{
    const QJsonObject object = sections.value(WebVersionsKey).toObject();
    bool howtoError = false;
    bool newsError = false;
    howtoWebVersion = WebUpdateInfo(HowtoWeb, object.value(HowtoWeb).toObject(), &howtoError);
    newsWebVersion = WebUpdateInfo(NewsWeb, object.value(NewsWeb).toObject(), &newsError);
    return !object.isEmpty() && !howtoError && !newsError;
}

bool ApplInfo::readProxyServerInfo(const QJsonObject& sections)
{
    const QJsonObject object = sections.value(ProxyInfoKey).toObject();
    bool incomplete = false;
    proxyServerInfo = ProxyServerInfo(object, &incomplete);
    return !object.isEmpty() && !incomplete;
}

bool ApplInfo::readLocale(const QJsonObject& sections)
{
    locale = sections.value(LocaleKey).toString();
    if (!locale.isEmpty())
        return true;
    locale = PlatformSettings::systemLocaleName();
    return false;
}

bool ApplInfo::keepCopyOfFile()
{
    // The repair replaces a file that could not be read whole; the copy lets a user recover the
    // recent projects and pins it held. Without a copy, the file is better left as it is.
    if (!QFile::exists(filePath))
        return true;
    TextFileWriter writer(filePath + QStringLiteral(".bak"));
    if (writer.copyFile(filePath))
        return true;
    errorMessage = QStringLiteral(
        "Failed to create ApplInfo file: Failed to keep a copy of the old file: %1")
                       .arg(writer.getErrorMessage());
    return false;
}

bool ApplInfo::removeHistoryInfo(int serialNo)
{
    const auto found = std::find_if(histories.begin(), histories.end(),
        [serialNo](const HistoryInfo& entry) { return entry.getSerialNo() == serialNo; });
    if (found == histories.end())
        return false;
    histories.erase(found);
    return true;
}

void ApplInfo::sortHistoriesBySerialNo()
{
    std::stable_sort(
        histories.begin(), histories.end(), [](const HistoryInfo& a, const HistoryInfo& b) {
            return a.getSerialNo() > b.getSerialNo();
        });
}

QString ApplInfo::documentText() const
{
    return QString::fromUtf8(doc.toJson(QJsonDocument::Indented));
}

QString ApplInfo::serverPath(const QString& key, const QString& extra) const
{
    if (key == NewsWeb)
        return webPagePath(newsWebVersion, key);
    if (key == HowtoWeb)
        return webPagePath(howtoWebVersion, key);
    if (std::find(std::begin(InstallerKeys), std::end(InstallerKeys), key)
        != std::end(InstallerKeys))
        return extra;
    return defaultWebPath(key);
}
