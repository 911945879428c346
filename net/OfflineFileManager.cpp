#include "OfflineFileManager.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <climits>

#include "core/JsonFileReader.h"

namespace {
const QString EntriesKey = QStringLiteral("offlinefiles");

// A serial number names a file, so only a whole number that fits is taken; anything else reads
// as 0, which stands for "no copy".
int serialNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    if (number < 0 || number > INT_MAX || static_cast<double>(static_cast<int>(number)) != number)
        return 0;
    return static_cast<int>(number);
}

QJsonObject toJson(const OfflineFileInfo& info)
{
    return QJsonObject { { QStringLiteral("serial_no"), info.getSerialNo() },
        { QStringLiteral("url"), info.getUrl() } };
}
} // namespace

OfflineFileManager::OfflineFileManager(const QString& path, QObject* parent)
    : QObject(parent)
    , SharedFile(path)
{
}

OfflineFileManager::~OfflineFileManager() = default;

bool OfflineFileManager::loadFile()
{
    JsonFileReader reader(filePath());
    if (!reader.read()) {
        errorMessage
            = QStringLiteral("Failed to read OfflineFileInfo: %1").arg(reader.getErrorMessage());
        readWithoutTakingIn(reader.bytes);
        return false;
    }
    message = QStringLiteral("OfflineFileInfo is read: %1").arg(filePath());
    document = reader.document;
    loaded(reader.bytes);
    readEntries();
    return true;
}

bool OfflineFileManager::createFile()
{
    const QString failure = QStringLiteral("Failed to create OfflineFileInfo: %1");
    const Edit edit(*this);
    if (lockRefused(failure, errorMessage))
        return false;
    // Another run has made a readable index since this run's load failed: that one stands.
    if (followedAtEdit() == Followed::Complete) {
        message = QStringLiteral("OfflineFileInfo is read: %1").arg(filePath());
        return true;
    }
    if (!writeFile(getDefaultJson().toUtf8(), Write::Create, failure, errorMessage))
        return false;
    message = QStringLiteral("OfflineFileInfo is created: %1").arg(filePath());
    return true;
}

bool OfflineFileManager::updateFile()
{
    if (!save(QStringLiteral("Failed to update OfflineFileInfo: %1"), errorMessage)) {
        // A number that the file does not list is free for other runs, which may give it to
        // another address: a copy under it would mix with theirs.
        forgetUnsavedEdits();
        return false;
    }
    message = QStringLiteral("OfflineFileInfo is updated: %1").arg(filePath());
    return true;
}

OfflineFileInfo OfflineFileManager::appendOfflineFileInfo(OfflineFileInfo info)
{
    std::stable_sort(
        entries.begin(), entries.end(), [](const OfflineFileInfo& a, const OfflineFileInfo& b) {
            return a.getSerialNo() > b.getSerialNo();
        });
    const int highest = entries.isEmpty() ? 0 : entries.first().getSerialNo();
    // Serial numbers are never reused, so past the largest one the address gets no copy.
    if (highest == INT_MAX) {
        info.setSerialNo(0);
        message
            = QStringLiteral("OfflineFileInfo is not created: no serial_no after %1").arg(highest);
        return info;
    }
    // An address that another run has numbered meanwhile keeps that number.
    const QString url = info.getUrl();
    const Remembered remembered(*this, [this, url] {
        if (findOfflineFileInfo(url).getSerialNo() <= 0)
            appendOfflineFileInfo(OfflineFileInfo(0, url));
    });
    info.setSerialNo(highest + 1);
    entries.append(info);
    buildDocument();
    message = QStringLiteral("OfflineFileInfo is created: serial_no=%1").arg(info.getSerialNo());
    return info;
}

OfflineFileInfo OfflineFileManager::findOfflineFileInfo(const QString& url) const
{
    // An entry whose number did not read names no copy; passing over it lets the address get a
    // number of its own instead of a new entry at every save.
    for (const OfflineFileInfo& entry : entries) {
        if (entry.getUrl() == url && entry.getSerialNo() > 0)
            return entry;
    }
    return OfflineFileInfo(0, url);
}

void OfflineFileManager::buildDocument()
{
    QJsonArray array;
    for (const OfflineFileInfo& entry : entries)
        array.append(toJson(entry));
    QJsonObject root = document.object();
    root.insert(EntriesKey, array);
    document.setObject(root);
    markChanged();
}

QString OfflineFileManager::getDefaultJson() const
{
    const QJsonObject root { { EntriesKey, QJsonArray { toJson(OfflineFileInfo()) } } };
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

QByteArray OfflineFileManager::bytesToSave() const
{
    return document.toJson(QJsonDocument::Indented);
}

SharedFile::Followed OfflineFileManager::takeIn(const QByteArray& bytes)
{
    QString errorText;
    const QJsonDocument onDisk = JsonFileReader::parse(bytes, &errorText);
    // An index that does not read is replaced by this run's, as at start-up.
    if (!errorText.isEmpty() || !onDisk.isObject())
        return Followed::Unreadable;
    document = onDisk;
    readEntries();
    return Followed::Complete;
}

void OfflineFileManager::readEntries()
{
    entries.clear();
    for (const QJsonValue& element : document.object().value(EntriesKey).toArray()) {
        const QJsonObject object = element.toObject();
        entries.append(OfflineFileInfo(serialNumber(object.value(QStringLiteral("serial_no"))),
            object.value(QStringLiteral("url")).toString()));
    }
}
