/*
 * Turns the bytes of the uninstall key into a list of entries and a JSON text, and answers queries
 * about installed versions from that list. A query goes through getInstalledVersionList to
 * readWindowsRegistry, which scans the key if its bytes have changed, writes the catalogue file
 * and leaves the result in lastScan. The current catalogue is either lastScan.catalogueText or
 * doc, and docIsLastScan tells which, so code that edits doc calls takeLastScan first.
 * clearApplications and modifyVersion change doc in memory; updateFile has to follow to store the
 * change, and the next query replaces "applications" again.
 */
#include "Registry.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonValue>
#include <QPair>
#include <QSettings>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <array>
#include <memory>

#include "core/JsonFileReader.h"
#include "core/JsonText.h"
#include "platform/DerivedFile.h"
#include "platform/NativeRegistry.h"

namespace {
// ScannedApplications::toCatalogueText spells "applications", "appl_type" and "versions" out in
// its literals, so a change of one of these names must be made there too.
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
        // QSettings lists a value as "subkey/value", so "Abc/DisplayName" passes here and gives
        // "Abc" below. The test is for a part of the path, so several values of one subkey can
        // pass.
        if (!key.contains(DisplayName))
            continue;
        const QString name = NativeRegistry::readText(settings, key);
        if (name.contains(LauncherName) || name.contains(EditorName))
            subkeys.append(key.section(QLatin1Char('/'), 0, 0));
    }
    return subkeys;
}

// All six constructor arguments are texts, so a swapped pair would still compile: type, name,
// edition, version, path, uninstaller.
EditorInfo readEntry(const QSettings& settings, const QString& subkey)
{
    const QString prefix = subkey + QLatin1Char('/');
    const auto value = [&](const char* name) {
        return NativeRegistry::readText(settings, prefix + QLatin1String(name));
    };
    return EditorInfo(value("AppType"), value("AppName"), value("AppEdition"), value("AppVersion"),
        value("EditorPath"), value("UninstallString"));
}

// The first group of the type, or -1. An element that is no object, or has no "appl_type", reads
// as an empty text and so matches only an empty type.
int indexOfGroup(const QJsonArray& applications, const QString& applType)
{
    for (int i = 0; i < applications.size(); ++i) {
        if (applications.at(i).toObject().value(ApplTypeKey).toString() == applType)
            return i;
    }
    return -1;
}

QString entryText(const QString& pattern, const EditorInfo& entry)
{
    // One arg call with all three texts, so that a "%2" inside a type or edition is not taken for
    // a place to fill.
    return pattern.arg(entry.getApplType(), entry.getEdition(), entry.getVersion());
}

// The six keys of a "versions" element and the entry's texts for them, through its virtual
// getters; the keys in the order in which a JSON object keeps and writes them.
std::array<QPair<QString, QString>, 6> versionFields(const EditorInfo& entry)
{
    // appendVersionText writes the fields in this order without sorting them. "appl_type" comes
    // before "applname" because '_' (0x5f) is less than 'n' (0x6e); a new key has to go to its
    // sorted place.
    return { {
        { ApplTypeKey, entry.getApplType() },
        { ApplNameKey, entry.getApplName() },
        { EditionKey, entry.getEdition() },
        { PathKey, entry.getPath() },
        { UninstallerPathKey, entry.getUninstallerPath() },
        { VersionKey, entry.getVersion() },
    } };
}

QJsonObject versionObject(const EditorInfo& entry)
{
    QJsonObject element;
    for (const auto& field : versionFields(entry))
        element.insert(field.first, field.second);
    return element;
}

// The entries of "applications" as a scan rebuilds it, one insert at a time: the groups in the
// order in which their types first appear, the entries of each in the order of their first
// insert, a later entry of the same edition and version replacing the earlier one where it
// stands. The indexes keep each insert from searching what is already there.
class ScannedApplications
{
public:
    // False when the entry replaced one of the same type, edition and version.
    bool insert(const EditorInfo& entry)
    {
        // The reference points into groups and holds until groupOf next appends a group, which may
        // move them all.
        Group& group = groupOf(entry.getApplType());
        const QPair<QString, QString> key(entry.getEdition(), entry.getVersion());
        const auto found = group.indexes.constFind(key);
        if (found != group.indexes.constEnd()) {
            // Replacing in place keeps the stored positions right. Inserting release 1.0, beta 1.0
            // and release 1.0 again gives positions 0 and 1, then overwrites position 0 and
            // returns false.
            group.entries[*found] = entry;
            return false;
        }
        // The size before the append is the position that the new entry gets.
        group.indexes.insert(key, group.entries.size());
        group.entries.append(entry);
        return true;
    }

    // The catalogue holding only "applications", as QJsonDocument::toJson indents it. Qt's
    // QJsonValue makes a container of its own for every string, which costs several times what
    // writing the text and parsing it back takes; so the text is written here, and a document is
    // parsed from it only where one is needed.
    QByteArray toCatalogueText() const
    {
        // With no groups the loop adds nothing, and the array is opened and closed on two lines,
        // as Qt indents an empty one.
        QByteArray json = "{\n    \"applications\": [\n";
        for (const Group& group : groups) {
            json += "        {\n            \"appl_type\": ";
            JsonText::appendString(json, group.applType);
            json += ",\n            \"versions\": [\n";
            for (const EditorInfo& entry : group.entries) {
                appendVersionText(json, entry);
                // The loop variable refers to the element in the list itself, so comparing
                // addresses finds the last one, which takes no comma.
                json += &entry == &group.entries.last() ? "\n" : ",\n";
            }
            json += &group == &groups.last() ? "            ]\n        }\n"
                                             : "            ]\n        },\n";
        }
        json += "    ]\n}\n";
        return json;
    }

    QHash<QString, QList<EditorInfo>> entriesByType() const
    {
        QHash<QString, QList<EditorInfo>> entries;
        for (const Group& group : groups)
            entries.insert(group.applType, group.entries);
        return entries;
    }

private:
    static void appendVersionText(QByteArray& json, const EditorInfo& entry)
    {
        // The first field is preceded by the opening brace, each later one by the comma that ends
        // the field before it. The closing brace gets no line end here, since the caller chooses
        // between a comma and none.
        const char* separator = "                {\n";
        for (const auto& field : versionFields(entry)) {
            json += separator;
            separator = ",\n";
            json += "                    ";
            JsonText::appendString(json, field.first);
            json += ": ";
            JsonText::appendString(json, field.second);
        }
        json += "\n                }";
    }

    // indexes maps edition and version to a position in entries. This holds because entries are
    // appended or overwritten, never removed or moved.
    struct Group
    {
        QString applType;
        QList<EditorInfo> entries;
        QHash<QPair<QString, QString>, int> indexes;
    };

    Group& groupOf(const QString& applType)
    {
        const auto found = groupIndexes.constFind(applType);
        if (found != groupIndexes.constEnd())
            return groups[*found];
        // The position is recorded before the append, while size() still equals the new group's
        // index.
        groupIndexes.insert(applType, groups.size());
        groups.append(Group { applType, {}, {} });
        return groups.last();
    }

    QVector<Group> groups;
    QHash<QString, int> groupIndexes;
};
} // namespace

Registry::Registry(const QString& filePath, QObject* parent)
    : QObject(parent)
    , filePath(filePath)
{
}

// An unreadable key ends the call before the file is looked at, leaving doc as it was. Otherwise
// the file is tried, rebuilt if needed, and tried once more.
bool Registry::readFile()
{
    // A mirror of a registry that cannot be read, rather than one of nothing installed.
    const QString failure = NativeRegistry::readFailure(NativeRegistry::UninstallKey);
    if (!failure.isEmpty()) {
        errorMessage = QStringLiteral("Failed to read registry: %1").arg(failure);
        return false;
    }
    JsonFileReader reader(filePath);
    if (!reader.read()) {
        readWindowsRegistry();
        if (!reader.read()) {
            // The inner text is what errorMessage holds by now, such as the one writeFile sets
            // when the rebuilt catalogue could not be written.
            errorMessage = QStringLiteral("Failed to read registry: %1").arg(errorMessage);
            return false;
        }
    }
    message = QStringLiteral("Registry is read: %1").arg(filePath);
    doc = reader.document;
    // doc now holds the file's own root keys. With the flag still set, readWindowsRegistry would
    // start from an empty root and drop them.
    docIsLastScan = false;
    return true;
}

bool Registry::updateFile()
{
    if (docIsLastScan)
        return writeFile(lastScan.catalogueText);
    return writeFile(doc.toJson(QJsonDocument::Indented));
}

// Finding the file already equal to the text counts as success, like a replacement.
bool Registry::writeFile(const QByteArray& text)
{
    const DerivedFile::Outcome outcome = DerivedFile::replace(filePath, text);
    if (outcome != DerivedFile::Outcome::Unchanged && outcome != DerivedFile::Outcome::Replaced) {
        errorMessage = QStringLiteral("Failed to update registry: %1").arg(writeFailure(outcome));
        return false;
    }
    message = QStringLiteral("Registry is updated: %1").arg(filePath);
    return true;
}

QString Registry::writeFailure(DerivedFile::Outcome outcome) const
{
    switch (outcome) {
    case DerivedFile::Outcome::OpenFailed:
        return QStringLiteral("Failed to open new file: %1").arg(filePath);
    case DerivedFile::Outcome::WriteFailed:
        return QStringLiteral("Failed to write file: %1").arg(filePath);
    default:
        // A read-only file is refused without a text, as the text writer does.
        return QString();
    }
}

void Registry::readWindowsRegistry()
{
    // The scan is a function of the key's bytes alone: bytes that were scanned before give
    // what that scan gave without parsing them again.
    const QByteArray contents = NativeRegistry::contentsOf(NativeRegistry::UninstallKey);
    // done tells a scan of empty bytes from no scan at all, as contents is empty in both cases.
    if (!lastScan.done || lastScan.contents != contents)
        scan(contents);
    if (!lastScan.lastInsertText.isEmpty())
        message = lastScan.lastInsertText;
    // A doc that stands for the last scan has no keys besides "applications", so an empty root
    // serves without parsing.
    QJsonObject root = docIsLastScan ? QJsonObject() : doc.object();
    root.remove(Applications);
    if (root.isEmpty()) {
        // Nothing else to carry along: the scan's own text is the catalogue, and doc is parsed
        // from it only when it is needed.
        docIsLastScan = true;
        // A failed write is left in errorMessage and does not stop a query, which answers from
        // lastScan.
        updateFile();
        return;
    }
    // A root with other keys means that docIsLastScan is false, so updateFile below writes doc.
    // For example, a root of "applications" and "x" keeps "x" and gets the scan's array.
    root.insert(Applications, QJsonDocument::fromJson(lastScan.catalogueText)[Applications]);
    doc.setObject(root);
    updateFile();
}

void Registry::scan(const QByteArray& contents)
{
    // The settings are made from the same bytes that lastScan keeps, so the comparison in
    // readWindowsRegistry is with exactly what was parsed here.
    const std::unique_ptr<const QSettings> settings = NativeRegistry::settingsOf(
        contents, NativeRegistry::filePath(NativeRegistry::UninstallKey));
    const QStringList subkeys = productSubkeys(*settings);
    ScannedApplications scanned;
    // modifyVersion's text is made for the last insert only, the one that stays.
    const QString* lastPattern = nullptr;
    std::array<QString, 3> lastEntry;
    for (const QString& subkey : subkeys) {
        const EditorInfo entry = readEntry(*settings, subkey);
        if (!entry.isValid())
            continue;
        lastPattern = scanned.insert(entry) ? &AddedText : &UpdatedText;
        // The texts are kept because the entry itself ends with this turn of the loop.
        lastEntry = { entry.getApplType(), entry.getEdition(), entry.getVersion() };
    }
    const QString lastInsertText
        = lastPattern ? lastPattern->arg(lastEntry[0], lastEntry[1], lastEntry[2]) : QString();
    // The record is replaced as a whole, so the bytes and the results built from them stay in
    // step.
    lastScan = Scan { true, contents, scanned.toCatalogueText(), scanned.entriesByType(),
        lastInsertText };
}

void Registry::clearApplications()
{
    // Without this, doc would be out of date, and updateFile would still write the scan's text
    // instead of the edited doc.
    takeLastScan();
    QJsonObject root = doc.object();
    root.insert(Applications, QJsonArray());
    doc.setObject(root);
}

QJsonObject Registry::toVersionJson(const EditorInfo& entry) const
{
    return versionObject(entry);
}

// An insert makes the type's group if there is none; an update or delete then only reports the
// entry as absent. Deleting the last version of a group leaves the group with an empty "versions".
void Registry::modifyVersion(const QString& action, const EditorInfo& entry)
{
    takeLastScan();
    QJsonObject root = doc.object();
    QJsonArray applications = root.value(Applications).toArray();
    const int groupIndex = indexOfGroup(applications, entry.getApplType());
    if (groupIndex >= 0) {
        QJsonObject group = applications.at(groupIndex).toObject();
        QJsonArray versions = group.value(VersionsKey).toArray();
        if (!modifyGroupVersions(versions, action, entry))
            return;
        // Qt's JSON containers are values, so the edited copy has to be put back level by level:
        // versions, group, applications, root, doc.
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

// Each call may rewrite the catalogue file. A type without entries gives an empty list, and the
// list is the caller's own to sort.
QList<EditorInfo> Registry::getInstalledVersionList(const QString& applType)
{
    readWindowsRegistry();
    // The entries that "applications" was just rebuilt from, as reading them back from it gives.
    return lastScan.entries.value(applType);
}

EditorInfo Registry::findVersion(const ApplVersion& wanted)
{
    EditorInfo found;
    const QList<EditorInfo> list = getInstalledVersionList(wanted.getApplType());
    for (const EditorInfo& entry : list) {
        // The loop runs on after a match, so the last matching entry wins; with no match the
        // result is a default EditorInfo.
        if (entry.isSameVersion(wanted))
            found = entry;
    }
    return found;
}

// Tries in turn an entry of the same version, another edition of it, another edition of the newest
// editor if that is of a different application than wanted, and last the newest itself. Only an
// empty list gives a default EditorInfo.
EditorInfo Registry::findEditorForVersion(const ApplVersion& wanted)
{
    QList<EditorInfo> list = getInstalledVersionList(Editor);
    if (list.isEmpty())
        return EditorInfo();
    // Sorting comes first so that each search below meets the greatest version first. found and
    // newest point into the list, which must not change after this.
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
        // The installed version itself is a candidate too, so it is the answer when no newer
        // revision is there.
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
        // The comparison is with the best entry so far, starting from a default EditorInfo, which
        // is returned if nothing qualifies.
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

// Clearing the flag makes updateFile write doc from here on; a second call does nothing.
void Registry::takeLastScan()
{
    if (!docIsLastScan)
        return;
    doc = QJsonDocument::fromJson(lastScan.catalogueText);
    docIsLastScan = false;
}

bool Registry::modifyGroupVersions(
    QJsonArray& versions, const QString& action, const EditorInfo& entry)
{
    // Edition and version are enough to identify an entry here, as modifyVersion has already
    // chosen the group by type.
    const auto sameEntry = [&entry](const QJsonValue& value) {
        const QJsonObject element = value.toObject();
        return element.value(VersionKey).toString() == entry.getVersion()
            && element.value(EditionKey).toString() == entry.getEdition();
    };
    const auto found = std::find_if(versions.constBegin(), versions.constEnd(), sameEntry);
    const int index = found == versions.constEnd() ? -1 : int(found - versions.constBegin());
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
    // An unknown action on an existing entry changes nothing and leaves message as it was.
    if (action != Insert && action != Update)
        return false;
    // Inserting an entry that is already there ends here as well: it is replaced where it stands
    // and reported as updated.
    versions.replace(index, toVersionJson(entry));
    message = entryText(UpdatedText, entry);
    return true;
}

void sortByVersionDescending(QList<EditorInfo>& list)
{
    // a goes first when b compares as less: with a 2.0 and b 1.0 the result is negative. Equal
    // versions give false both ways, as std::sort requires.
    std::sort(list.begin(), list.end(),
        [](const EditorInfo& a, const EditorInfo& b) { return b.compareVersion(a) < 0; });
}
