#include "HistoryInfo.h"

#include <QJsonValue>
#include <QVariant>

#include <climits>
#include <cmath>
#include <iterator>

#include "core/EditorInfo.h"

namespace {
const QLatin1String SerialNoKey("serial_no");
// The text keys of the stored form, in the order toJson writes them, with whether a whole entry
// must give them.
const struct
{
    QLatin1String key;
    bool required;
} TextKeys[] = {
    { QLatin1String("appl_type"), true },
    { QLatin1String("applname"), false },
    { QLatin1String("edition"), true },
    { QLatin1String("openfilepath"), true },
    { QLatin1String("timestamp"), true },
    { QLatin1String("version"), true },
};

int wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The range is tested before the cast, since converting a double that does not fit an int is
    // undefined in C++. So 3.0 gives 3, while 3.5 and 3000000000 give 0, which a caller cannot
    // tell from a stored 0.
    if (std::trunc(number) != number || number < INT_MIN || number > INT_MAX)
        return 0;
    return static_cast<int>(number);
}
} // namespace

HistoryInfo::HistoryInfo(QObject* parent)
    : ApplVersion(parent)
{
}

HistoryInfo::HistoryInfo(const QString& applType, const QString& edition, const QString& version,
    const QString& openFilePath, QObject* parent)
    : ApplVersion(applType, QString(), edition, version, parent)
    , openFilePath(openFilePath)
{
}

HistoryInfo::HistoryInfo(const QJsonObject& object, bool* error, QObject* parent)
    : ApplVersion(parent)
{
    serialNo = wholeNumber(object.value(QStringLiteral("serial_no")));
    setApplVersion(jsonText(object, QStringLiteral("appl_type")),
        jsonText(object, QStringLiteral("applname")), jsonText(object, QStringLiteral("edition")),
        jsonText(object, QStringLiteral("version")));
    timestamp = jsonText(object, QStringLiteral("timestamp"));
    openFilePath = jsonText(object, QStringLiteral("openfilepath"));
    // The application name and serial number do not count, in line with the required flags in
    // TextKeys. The fields stay filled when the flag is set, and a caller that does not care may
    // pass null.
    if (error) {
        *error = applType.isEmpty() || edition.isEmpty() || version.isEmpty() || timestamp.isEmpty()
            || openFilePath.isEmpty();
    }
}

HistoryInfo::HistoryInfo(const HistoryInfo& other)
    : ApplVersion(nullptr)
{
    *this = other;
}

HistoryInfo& HistoryInfo::operator=(const HistoryInfo& other)
{
    ApplVersion::operator=(other);
    serialNo = other.serialNo;
    timestamp = other.timestamp;
    openFilePath = other.openFilePath;
    return *this;
}

HistoryInfo::~HistoryInfo() = default;

bool HistoryInfo::isWholeInStoredForm(const QJsonObject& object)
{
    // One serial number and six texts make seven members. With the count fixed, finding each known
    // key below also proves that there is no foreign one.
    if (object.size() != 1 + int(std::size(TextKeys)))
        return false;
    // An integer the parser read as such, not 3.0: toJson writes a serial number that way.
    const QVariant serialNo = object.value(SerialNoKey).toVariant();
    // A missing key gives a variant of another type, so it fails here too.
    if (serialNo.userType() != QMetaType::LongLong || serialNo.toLongLong() < INT_MIN
        || serialNo.toLongLong() > INT_MAX)
        return false;
    for (const auto& text : TextKeys) {
        const QJsonValue value = object.value(text.key);
        // An optional text may be empty but not absent: a missing "applname" is undefined rather
        // than a string and is refused.
        if (!value.isString() || (text.required && value.toString().isEmpty()))
            return false;
    }
    return true;
}

QJsonObject HistoryInfo::toJson() const
{
    // QJsonObject sorts its keys, so the order here does not matter. A changed key must also be
    // changed in TextKeys, in the JSON constructor and in the Members table of HistoryEntries.
    return QJsonObject {
        { QStringLiteral("serial_no"), serialNo },
        { QStringLiteral("appl_type"), applType },
        { QStringLiteral("applname"), applName },
        { QStringLiteral("edition"), edition },
        { QStringLiteral("version"), version },
        { QStringLiteral("timestamp"), timestamp },
        { QStringLiteral("openfilepath"), openFilePath },
    };
}
