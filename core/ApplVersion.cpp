/*
 * Keeps a version as text and as a number list, and setApplVersion fills both together so that
 * they stay in step. Ordering goes by the numbers, while equality and the major/minor tests go by
 * the text, so "0.5.1" and "0.5.01" of one editor compare as 0 yet are not the same version. The
 * "newer" tests rest on isSameApplication, which a subclass may override; versions of different
 * applications are therefore not ordered, and false does not imply older.
 */
#include "ApplVersion.h"

#include <QStringList>

#include "core/Utility.h"

namespace {
const QString Launcher = QStringLiteral("launcher");
const QString Editor = QStringLiteral("editor");
const QString Release = QStringLiteral("release");
const QString Inhouse = QStringLiteral("inhouse");
} // namespace

ApplVersion::ApplVersion(QObject* parent)
    : QObject(parent)
{
}

ApplVersion::ApplVersion(const QString& applType, const QString& applName, const QString& edition,
    const QString& version, QObject* parent)
    : QObject(parent)
{
    setApplVersion(applType, applName, edition, version);
}

// A QObject cannot be copied, so the base starts afresh and the assignment brings over the value
// fields.
ApplVersion::ApplVersion(const ApplVersion& other)
    : QObject(nullptr)
    , BaseObject()
{
    *this = other;
}

ApplVersion& ApplVersion::operator=(const ApplVersion& other)
{
    applType = other.applType;
    applName = other.applName;
    edition = other.edition;
    version = other.version;
    numbers = other.numbers;
    return *this;
}

ApplVersion::~ApplVersion() = default;

bool ApplVersion::isSameApplication(const ApplVersion& other) const
{
    return applType == other.applType && edition == other.edition;
}

// The display name does not count: a version with nothing but a name is still empty.
bool ApplVersion::isEmpty() const
{
    return applType.isEmpty() && edition.isEmpty() && version.isEmpty();
}

bool ApplVersion::isLauncher() const
{
    return applType == Launcher;
}

bool ApplVersion::isRelease() const
{
    return edition == Release;
}

bool ApplVersion::isReleaseOrLauncher() const
{
    return !isEmpty() && (applType == Launcher || edition == Release);
}

QString ApplVersion::getApplType() const
{
    return applType;
}

QString ApplVersion::getApplName() const
{
    return applName;
}

QString ApplVersion::getEdition() const
{
    return edition;
}

QString ApplVersion::getVersion() const
{
    return version;
}

QString ApplVersion::getVersionLabel() const
{
    return version + (edition == Inhouse ? QStringLiteral("d") : QString());
}

void ApplVersion::setApplVersion(const QString& applType, const QString& applName,
    const QString& edition, const QString& version)
{
    this->applType = applType;
    this->applName = applName;
    this->edition = edition;
    this->version = version;
    numbers = parseNumbers(version);
    if (numbers.size() != 3 || numbers.at(0) != 0)
        return;
    if (applType == Launcher) {
        // Launcher 0.3.x counts as 0.3.x.0.
        if (numbers.at(1) == 3)
            numbers.append(0);
        return;
    }
    // Example: "0.5.12" becomes 0, 5, 1, 2 and "0.5.01" becomes 0, 5, 0, 1, while "0.6.12" keeps
    // its three numbers.
    if (applType == Editor && numbers.at(1) <= 5) {
        // Editors up to 0.5 wrote their patch and build as one two-digit number.
        const quint32 joined = numbers.takeLast();
        numbers << joined / 10 << joined % 10;
    }
}

int ApplVersion::compareVersion(const ApplVersion& other) const
{
    return compareNumbers(numbers, other.numbers);
}

bool ApplVersion::isSameVersion(const ApplVersion& other) const
{
    return isSameApplication(other) && version == other.version;
}

bool ApplVersion::isOtherEdition(const ApplVersion& other) const
{
    return applType == other.applType && version == other.version && edition != other.edition;
}

bool ApplVersion::isSameApplType(const ApplVersion& other) const
{
    return applType == other.applType;
}

bool ApplVersion::isApplType(const QString& type) const
{
    return applType == type;
}

// Anything counts as newer than an empty version, even another empty one.
bool ApplVersion::isNewerThan(const ApplVersion& other) const
{
    if (other.isEmpty())
        return true;
    return isSameApplication(other) && compareVersion(other) > 0;
}

bool ApplVersion::isNewerMajorMinor(const ApplVersion& other) const
{
    return isSameApplication(other) && compareMajorMinor(version, other.version) > 0;
}

// The empty check comes first because isNewerThan would accept an empty version.
bool ApplVersion::isNewerRevision(const ApplVersion& other) const
{
    return !other.isEmpty() && isSameApplication(other)
        && compareMajorMinor(version, other.version) == 0 && isNewerThan(other);
}

QList<quint32> ApplVersion::parseNumbers(const QString& version)
{
    QList<quint32> parsed;
    const QStringList parts = version.split(QLatin1Char('.'));
    for (const QString& part : parts) {
        bool ok = false;
        const uint number = part.toUInt(&ok, 10);
        // Stopping here, not skipping, keeps later numbers from moving up a place: "1.x.3" gives 1
        // alone, not 1, 3. Empty text, or a first part too large for 32 bits, gives an empty list.
        if (!ok)
            break;
        parsed.append(number);
    }
    return parsed;
}

int ApplVersion::compareNumbers(const QList<quint32>& left, const QList<quint32>& right)
{
    const int common = qMin(left.size(), right.size());
    for (int i = 0; i < common; ++i) {
        if (left.at(i) != right.at(i))
            return left.at(i) < right.at(i) ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    return left.size() > right.size() ? 1 : -1;
}
