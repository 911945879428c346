#include "ApplInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <algorithm>
#include <climits>
#include <functional>
#include <numeric>

#include "core/HistoryEntries.h"
#include "core/JsonFileReader.h"
#include "core/JsonText.h"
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
// "histories" in "1.0.0" as the file's writer puts it, up to its "[", and the text of the empty
// array that stands for the entries in the document.
const QByteArray HistoriesMember = QByteArrayLiteral("\n        \"histories\": [");
const QByteArray HistoriesPlaceholder = QByteArrayLiteral("[\n        ]");

// The application type whose default and pinned versions the file's reader and full writer use.
const QString EditorType = QStringLiteral("editor");
const QString UnseenWebVersion = QStringLiteral("0.0.0.0");

const QString InstallerKeys[]
    = { QStringLiteral("launcher_installer_web"), QStringLiteral("editor_installer_web") };
const QString UrlQuery = QStringLiteral("?t=pe1");
const QString CreateFailure = QStringLiteral("Failed to create ApplInfo file: %1");

QString defaultWebPath(const QString& key)
{
    static const QHash<QString, QString> paths {
        { QStringLiteral("launcher_info_web"),
            QStringLiteral("/Zarmot/Launcher/UpdateInfo/updateinfo.json") },
        { WebUpdateInfo::NewsWeb, QStringLiteral("/Zarmot/Launcher/%1/NewsWeb/news.htm") },
        { WebUpdateInfo::HowtoWeb, QStringLiteral("/Zarmot/Launcher/%1/HowtoWeb/support.htm") },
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

// Where a document's text holds the empty "histories" array of "1.0.0" that stands for the
// entries: the position of its "[", or -1 when another member of that name at the same depth
// holds an empty array too, and the text does not tell which is which.
int placeOfHistories(const QByteArray& text)
{
    static const QByteArray Placed = HistoriesMember + HistoriesPlaceholder.mid(1);
    const int at = text.indexOf(Placed);
    if (at < 0 || text.indexOf(Placed, at + 1) >= 0)
        return -1;
    return at + HistoriesMember.size() - 1;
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
    , SharedFile(filePath)
    , launcherInfo(QString(), QString(), QString(), QString())
    , selectedApplType(EditorType)
    , webRoot(QStringLiteral("http://") + PlatformSettings::updateHost()
          + (testMode ? QStringLiteral("/Test") : QString()))
    , newsWebVersion(WebUpdateInfo::NewsWeb, UnseenWebVersion, QString())
    , howtoWebVersion(WebUpdateInfo::HowtoWeb, UnseenWebVersion, QString())
    , locale(PlatformSettings::systemLocaleName())
    , proxyServerInfo(false, ProxyServerInfo::defaultIp(), ProxyServerInfo::defaultPort())
{
}

ApplInfo::~ApplInfo() = default;

bool ApplInfo::loadFile()
{
    JsonFileReader reader(filePath());
    QByteArray bytes;
    QString errorText;
    Parsed parsed;
    if (reader.readBytes(bytes))
        parsed = parse(bytes, &errorText);
    else
        errorText = reader.getErrorMessage();
    if (!errorText.isEmpty()) {
        errorMessage = QStringLiteral("Failed to load ApplInfo file: %1").arg(errorText);
        readWithoutTakingIn(bytes);
        return false;
    }
    message = QStringLiteral("ApplInfo file loaded: %1").arg(filePath());
    take(parsed);
    loaded(bytes);
    const QJsonObject sections = doc.object().value(FormatVersionKey).toObject();
    if (sections.isEmpty())
        return false;
    return readSections(sections);
}

bool ApplInfo::createFile()
{
    const Edit edit(*this);
    if (lockRefused(CreateFailure, errorMessage))
        return false;
    // Another run has repaired the file since this run failed to load it: its file stands, and
    // the caller's next load reads it.
    if (followedAtEdit() == Followed::Complete) {
        message = QStringLiteral("ApplInfo file loaded: %1").arg(filePath());
        return true;
    }
    buildSections();
    if (!keepCopyOfFile())
        return false;
    if (!writeFile(documentBytes(), Write::Create, CreateFailure, errorMessage))
        return false;
    message = QStringLiteral("ApplInfo file created: %1").arg(filePath());
    return true;
}

bool ApplInfo::updateFile()
{
    if (!save(QStringLiteral("Failed to update ApplInfo file: %1"), errorMessage))
        return false;
    message = QStringLiteral("ApplInfo file updated: %1").arg(filePath());
    return true;
}

QString ApplInfo::buildDocument()
{
    buildSections();
    return QString::fromUtf8(documentBytes());
}

void ApplInfo::writeLauncherInfo(const LauncherInfo& info)
{
    const Remembered remembered(*this, [this, info] {
        launcherInfo = info;
        writeLauncherInfo(info);
    });
    setJsonObject(LauncherKey, info.toJson());
}

void ApplInfo::writeEditorInfo(const EditorInfo& info)
{
    const Remembered remembered(*this, [this, info] {
        currentEditor = info;
        writeEditorInfo(info);
    });
    setJsonObject(EditorKey, info.toJson(false));
}

void ApplInfo::writeHistoryInfo()
{
    const Remembered remembered(*this, [this] { writeHistoryInfo(); });
    setJsonArray(HistoriesKey, QJsonArray());
    // The document holds an empty array in their place; its text is theirs.
    writtenHistories = histories;
    historiesApart = true;
}

void ApplInfo::writeSelectedVersionInfo()
{
    const QString type = selectedApplType;
    const EditorInfo selected = selectedVersions.value(EditorType);
    const Remembered remembered(*this, [this, type, selected] {
        selectedApplType = type;
        selectedVersions[EditorType] = selected;
        writeSelectedVersionInfo();
    });
    setJsonValue(SelectedApplTypeKey, selectedApplType);
    setJsonObject(SelectedVersionKey,
        QJsonObject { { EditorType, selectedVersions[EditorType].toJson(true) } });
    setJsonObject(
        PinnedVersionKey, QJsonObject { { EditorType, compactArray(pinnedVersions[EditorType]) } });
}

void ApplInfo::writePinnedVersionInfo()
{
    const Remembered remembered(*this, [this] { writePinnedVersionInfo(); });
    setJsonObject(PinnedVersionKey,
        QJsonObject { { selectedApplType, compactArray(pinnedVersions[selectedApplType]) } });
}

void ApplInfo::writeWebVersionInfo(const WebUpdateInfo& news, const WebUpdateInfo& howto)
{
    const Remembered remembered(*this, [this, news, howto] {
        newsWebVersion = news;
        howtoWebVersion = howto;
        writeWebVersionInfo(news, howto);
    });
    setJsonObject(WebVersionsKey,
        QJsonObject { { WebUpdateInfo::NewsWeb, news.toJson() },
            { WebUpdateInfo::HowtoWeb, howto.toJson() } });
}

void ApplInfo::writeProxyServerInfo(const ProxyServerInfo& info)
{
    bool enabled = false;
    QString ip;
    QString port;
    info.getProxyServerInfo(enabled, ip, port);
    const Remembered remembered(*this, [this, enabled, ip, port] {
        proxyServerInfo = ProxyServerInfo(enabled, ip, port);
        writeProxyServerInfo(proxyServerInfo);
    });
    setJsonObject(ProxyInfoKey, info.toJson());
}

void ApplInfo::setJsonValue(const QString& key, const QJsonValue& value)
{
    const Remembered remembered(*this, [this, key, value] { setJsonValue(key, value); });
    QJsonObject top = doc.object();
    QJsonObject sections = top.value(FormatVersionKey).toObject();
    // A rewrite of what is there already leaves the document as it was read, so that saving it
    // needs no new text. The recent-use list is written only after an edit changed it, and
    // comparing thousands of entries would cost more than it saves.
    if (!doc.isObject() || value.isArray() || sections.value(key) != value) {
        sections.insert(key, value);
        top.insert(FormatVersionKey, sections);
        doc.setObject(top);
        markChanged();
    }
    if (key == HistoriesKey)
        historiesApart = false;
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
    const Remembered remembered(*this, [this, name] { setLocale(name); });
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
    const Remembered remembered(*this, [this, entry] { appendHistoryInfo(entry); });
    const int stored = indexOfHistory(entry.getOpenFilePath());
    if (stored >= 0 && serialNoAt(stored) > 0)
        histories.removeAt(stored);
    sortHistoriesBySerialNo();
    const int highest = histories.isEmpty() ? 0 : serialNoAt(0);
    HistoryInfo added(entry);
    added.setSerialNo(nextSerialNo());
    added.setTimestamp(getCurrentDateTimeString());
    histories.append(added.toJson());
    writeHistoryInfo();
    message = QStringLiteral("HistoryInfo added: serial_no=%1").arg(added.getSerialNo());
    if (highest == INT_MAX) {
        message += QStringLiteral(" (serial numbers renumbered 1 to %1: the highest was %2)")
                       .arg(added.getSerialNo() - 1)
                       .arg(highest);
    }
}

void ApplInfo::deleteHistoryInfo(const HistoryInfo& entry)
{
    const Remembered remembered(*this, [this, entry] { deleteHistoryInfo(entry); });
    // The path as well: a serial number names the entry another run may have numbered anew.
    const QByteArray path = HistoryEntries::quoted(entry.getOpenFilePath());
    int found = -1;
    for (int i = 0; i < histories.size() && found < 0; ++i) {
        if (histories.serialNoAt(i) == entry.getSerialNo() && histories.hasPathAt(i, path))
            found = i;
    }
    if (found >= 0) {
        histories.removeAt(found);
        writeHistoryInfo();
        message = QStringLiteral("HistoryInfo deleted: serial_no=%1").arg(entry.getSerialNo());
    }
}

HistoryInfo ApplInfo::findHistoryInfo(const HistoryInfo& entry) const
{
    const int stored = indexOfHistory(entry.getOpenFilePath());
    if (stored >= 0)
        return histories.recordAt(stored);
    HistoryInfo notFound(entry);
    notFound.setSerialNo(0);
    return notFound;
}

QList<HistoryInfo> ApplInfo::getHistoryInfoList()
{
    return getHistoryInfoList(INT_MAX, nullptr);
}

QList<HistoryInfo> ApplInfo::getHistoryInfoList(int limit, int* total)
{
    sortHistoriesBySerialNo();
    QList<HistoryInfo> list;
    const QByteArray type = HistoryEntries::quoted(selectedApplType);
    int count = 0;
    for (int i = 0; i < histories.size(); ++i) {
        if (histories.serialNoAt(i) <= 0 || !histories.hasTypeAt(i, type))
            continue;
        if (count++ < limit)
            list.append(histories.recordAt(i));
        else if (!total)
            break;
    }
    if (total)
        *total = count;
    return list;
}

void ApplInfo::addPinnedVersionInfo(const EditorInfo& version)
{
    const Remembered remembered(*this, [this, version] { addPinnedVersionInfo(version); });
    pinnedVersions[selectedApplType].append(version);
    message = QStringLiteral("Version is pinned on: %1 %2 %3")
                  .arg(selectedApplType, version.getEdition(), version.getVersion());
    writePinnedVersionInfo();
}

void ApplInfo::deletePinnedVersionInfo(const EditorInfo& version)
{
    const Remembered remembered(*this, [this, version] { deletePinnedVersionInfo(version); });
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
    if (key == WebUpdateInfo::NewsWeb)
        return newsWebVersion.compareVersion(serverVersion, &ok) >= 0;
    if (key == WebUpdateInfo::HowtoWeb)
        return howtoWebVersion.compareVersion(serverVersion, &ok) >= 0;
    return false;
}

bool ApplInfo::setWebVersion(const QString& key, const WebUpdateInfo& version)
{
    if (key != WebUpdateInfo::NewsWeb && key != WebUpdateInfo::HowtoWeb)
        return false;
    // The other page's seen version is written too: the one on disk, not an older one held here.
    const Edit edit(*this);
    storeWebVersion(key, version);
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
        QFileInfo(filePath()).path(), QStringLiteral("ZarmotManager.lock"));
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
    watcher->addPath(filePath());
}

void ApplInfo::fileChangedOnDisk()
{
    // Every save replaces the file by a rename, which ends the watch of the replaced file.
    if (!watcher->files().contains(filePath()))
        watcher->addPath(filePath());
    // A save made in between has taken in what changed, and announced it.
    if (isEditing())
        return;
    const HistoryEntries before = histories;
    const Followed followed = followFile();
    if (followed == Followed::Unchanged || followed == Followed::Unreadable || histories == before)
        return;
    message = QStringLiteral("HistoryInfo reloaded: %1").arg(filePath());
    emitSignalHistoryInfoUpdated();
}

SharedFile::Followed ApplInfo::takeIn(const QByteArray& bytes)
{
    QString errorText;
    const Parsed onDisk = parse(bytes, &errorText);
    const QJsonObject sections = onDisk.document.object().value(FormatVersionKey).toObject();
    if (!errorText.isEmpty() || sections.isEmpty())
        return Followed::Unreadable;
    historiesBeforeTakeIn = histories;
    take(onDisk);
    return readSections(sections) ? Followed::Complete : Followed::Incomplete;
}

void ApplInfo::tookInBeforeSave()
{
    // The recent projects shown follow the file; the announcement waits until the edit that
    // took the entries in has returned, as the file watcher's would.
    if (watcher && histories != historiesBeforeTakeIn)
        QMetaObject::invokeMethod(
            this, &ApplInfo::emitSignalHistoryInfoUpdated, Qt::QueuedConnection);
}

QByteArray ApplInfo::bytesToSave() const
{
    return documentBytes();
}

QByteArray ApplInfo::documentBytes() const
{
    // Unchanged since it was read: the bytes read are its text.
    if (!hasUnsavedChanges() && !savedBytes().isEmpty())
        return savedBytes();
    const QByteArray text = JsonText::indentedDocument(doc);
    if (!historiesApart)
        return text;
    const int at = placeOfHistories(text);
    if (at < 0) {
        // Another key holds an empty "histories" array at that depth: Qt writes the entries too.
        QJsonObject top = doc.object();
        QJsonObject sections = top.value(FormatVersionKey).toObject();
        sections.insert(HistoriesKey, writtenHistories.toArray());
        top.insert(FormatVersionKey, sections);
        return JsonText::indentedDocument(QJsonDocument(top));
    }
    const int after = at + HistoriesPlaceholder.size();
    QByteArray bytes;
    bytes.reserve(text.size() + writtenHistories.textSize());
    bytes.append(text.constData(), at);
    writtenHistories.appendText(bytes);
    bytes.append(text.constData() + after, text.size() - after);
    return bytes;
}

ApplInfo::Parsed ApplInfo::parse(const QByteArray& bytes, QString* errorText)
{
    Parsed parsed;
    parsed.historiesApart = splitHistories(bytes, &parsed.document, &parsed.histories);
    if (!parsed.historiesApart)
        parsed.document = JsonFileReader::parse(bytes, errorText);
    return parsed;
}

bool ApplInfo::splitHistories(
    const QByteArray& bytes, QJsonDocument* document, HistoryEntries* histories)
{
    const int member = bytes.indexOf(HistoriesMember);
    if (member < 0)
        return false;
    const int begin = member + HistoriesMember.size() - 1;
    int end = 0;
    if (!histories->scan(bytes, begin, &end))
        return false;
    // The rest of the file, with an empty array in the entries' place, must be the text of its
    // own document, and the place must be that of "histories" in "1.0.0".
    const QByteArray rest = bytes.left(begin) + HistoriesPlaceholder + bytes.mid(end);
    QString errorText;
    *document = JsonFileReader::parse(rest, &errorText);
    if (!errorText.isEmpty())
        return false;
    const QJsonValue placed
        = document->object().value(FormatVersionKey).toObject().value(HistoriesKey);
    return placed.isArray() && placed.toArray().isEmpty()
        && JsonText::indentedDocument(*document) == rest && placeOfHistories(rest) == begin;
}

void ApplInfo::take(const Parsed& parsed)
{
    doc = parsed.document;
    writtenHistories = parsed.histories;
    historiesApart = parsed.historiesApart;
}

void ApplInfo::buildSections()
{
    const Remembered remembered(*this, [this] { buildSections(); });
    writeLauncherInfo(launcherInfo);
    writeEditorInfo(currentEditor);
    writeHistoryInfo();
    writeSelectedVersionInfo();
    setJsonValue(LocaleKey, locale);
    writeProxyServerInfo(proxyServerInfo);
    writeWebVersionInfo(newsWebVersion, howtoWebVersion);
}

void ApplInfo::storeWebVersion(const QString& key, const WebUpdateInfo& version)
{
    const Remembered remembered(*this, [this, key, version] { storeWebVersion(key, version); });
    if (key == WebUpdateInfo::NewsWeb) {
        writeWebVersionInfo(version, howtoWebVersion);
        newsWebVersion = version;
    } else {
        writeWebVersionInfo(newsWebVersion, version);
        howtoWebVersion = version;
    }
}

bool ApplInfo::readSections(const QJsonObject& sections)
{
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
    // Taken from the file's text as they stand, all of them whole.
    if (historiesApart) {
        histories = writtenHistories;
        return true;
    }
    const QJsonArray array = sections.value(HistoriesKey).toArray();
    // Entries as this program writes them are kept as they are; only others are read into a
    // record and written anew, or left out when they are not whole.
    histories = HistoryEntries();
    bool complete = true;
    for (const QJsonValue& element : array) {
        const QJsonObject object = element.toObject();
        if (HistoryInfo::isWholeInStoredForm(object)) {
            histories.append(object);
            continue;
        }
        bool error = false;
        const HistoryInfo entry(object, &error);
        if (object.isEmpty() || error) {
            message = QStringLiteral("Registory file is edit.");
            complete = false;
            continue;
        }
        histories.append(entry.toJson());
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
    howtoWebVersion = WebUpdateInfo(
        WebUpdateInfo::HowtoWeb, object.value(WebUpdateInfo::HowtoWeb).toObject(), &howtoError);
    newsWebVersion = WebUpdateInfo(
        WebUpdateInfo::NewsWeb, object.value(WebUpdateInfo::NewsWeb).toObject(), &newsError);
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
    if (!QFile::exists(filePath()))
        return true;
    TextFileWriter writer(filePath() + QStringLiteral(".bak"));
    if (writer.copyFile(filePath()))
        return true;
    errorMessage = QStringLiteral(
        "Failed to create ApplInfo file: Failed to keep a copy of the old file: %1")
                       .arg(writer.getErrorMessage());
    return false;
}

int ApplInfo::indexOfHistory(const QString& openFilePath) const
{
    const QByteArray path = HistoryEntries::quoted(openFilePath);
    for (int i = 0; i < histories.size(); ++i) {
        if (histories.hasPathAt(i, path))
            return i;
    }
    return -1;
}

int ApplInfo::serialNoAt(int index) const
{
    return histories.serialNoAt(index);
}

void ApplInfo::sortHistoriesBySerialNo()
{
    QVector<int> serialNos(histories.size());
    for (int i = 0; i < serialNos.size(); ++i)
        serialNos[i] = serialNoAt(i);
    const auto descending = std::greater<int>();
    if (std::is_sorted(serialNos.cbegin(), serialNos.cend(), descending))
        return;
    // As every append leaves it: the older entries, highest first, then the newest.
    if (std::is_sorted(serialNos.cbegin(), serialNos.cend() - 1, descending)
        && serialNos.last() > serialNos.first()) {
        histories.moveLastToFront();
        return;
    }
    QVector<int> order(serialNos.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&serialNos](int a, int b) { return serialNos.at(a) > serialNos.at(b); });
    histories.reorder(order);
}

int ApplInfo::nextSerialNo()
{
    // The list is sorted, highest first. Below 1 an entry is never shown, so numbering starts
    // at 1 whatever a hand-edited file holds.
    const int highest = histories.isEmpty() ? 0 : serialNoAt(0);
    if (highest < INT_MAX)
        return std::max(highest, 0) + 1;
    // No number follows: the shown entries are numbered 1, 2, ... anew in their order, oldest
    // first, which keeps every entry and its place.
    int shown = 0;
    while (shown < histories.size() && serialNoAt(shown) > 0)
        ++shown;
    for (int i = 0; i < shown; ++i)
        histories.setSerialNoAt(i, shown - i);
    return shown + 1;
}

QString ApplInfo::serverPath(const QString& key, const QString& extra) const
{
    if (key == WebUpdateInfo::NewsWeb)
        return webPagePath(newsWebVersion, key);
    if (key == WebUpdateInfo::HowtoWeb)
        return webPagePath(howtoWebVersion, key);
    if (std::find(std::begin(InstallerKeys), std::end(InstallerKeys), key)
        != std::end(InstallerKeys))
        return extra;
    return defaultWebPath(key);
}
