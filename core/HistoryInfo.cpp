#include "HistoryInfo.h"

#include "core/EditorInfo.h"

#include <QJsonValue>

#include <climits>
#include <cmath>

namespace {
int wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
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

QJsonObject HistoryInfo::toJson() const
{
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
