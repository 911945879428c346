/*
 * Turns an element of the update document into a version that can be compared with an installed
 * one. The constructor fills the inherited version fields first and then the two tables keyed by
 * target system. The overrides adapt the inherited comparisons to an entry whose edition is left
 * empty.
 */
#include "ApplUpdateInfo.h"

#include <QJsonArray>

ApplUpdateInfo::ApplUpdateInfo(QObject* parent)
    : ApplVersion(parent)
{
}

ApplUpdateInfo::ApplUpdateInfo(const QJsonObject& object, bool* error, QObject* parent)
    : ApplVersion(parent)
{
    const QString type = object.value(QStringLiteral("appl_type")).toString();
    const QString name = object.value(QStringLiteral("appl_name")).toString();
    const QString text = object.value(QStringLiteral("version")).toString();
    const bool complete = !type.isEmpty() && !name.isEmpty() && !text.isEmpty();
    if (error)
        *error = !complete;
    if (!complete)
        return;
    setApplVersion(type, name, QString(), text);
    const QJsonArray targets = object.value(QStringLiteral("targets")).toArray();
    for (const QJsonValue& element : targets) {
        const QJsonObject target = element.toObject();
        const QString system = target.value(QStringLiteral("target")).toString();
        const QString url = target.value(QStringLiteral("url")).toString();
        const QString fileName = target.value(QStringLiteral("filename")).toString();
        // An incomplete target is skipped without an error, so parsing gives both tables the same
        // keys. If a system is listed twice, the later element replaces the earlier one.
        if (system.isEmpty() || url.isEmpty() || fileName.isEmpty())
            continue;
        urlByTarget.insert(system, url);
        fileNameByTarget.insert(system, fileName);
    }
}

ApplUpdateInfo::ApplUpdateInfo(const ApplUpdateInfo& other)
    : ApplVersion(nullptr)
{
    *this = other;
}

ApplUpdateInfo& ApplUpdateInfo::operator=(const ApplUpdateInfo& other)
{
    ApplVersion::operator=(other);
    urlByTarget = other.urlByTarget;
    fileNameByTarget = other.fileNameByTarget;
    return *this;
}

ApplUpdateInfo::~ApplUpdateInfo() = default;

// The inherited test would compare editions, which an offer lacks. Here the other side must be a
// release or a launcher, so an offer never counts as newer than a non-empty in-house editor.
// Operand order matters: call isNewerThan on the offer, with the installed version as argument.
bool ApplUpdateInfo::isSameApplication(const ApplVersion& other) const
{
    return other.isReleaseOrLauncher() && applType == other.getApplType();
}

bool ApplUpdateInfo::isEmpty() const
{
    return applType.isEmpty() && version.isEmpty();
}

bool ApplUpdateInfo::isReleaseOrLauncher() const
{
    return false;
}

// Built from the parsed numbers, so "0.06.1" gives "0.6"; fewer than two numbers give an empty
// string.
QString ApplUpdateInfo::getNumericMajorMinor() const
{
    if (numbers.size() < 2)
        return QString();
    return QStringLiteral("%1.%2").arg(numbers.at(0)).arg(numbers.at(1));
}
