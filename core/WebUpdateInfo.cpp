/*
 * Turns a web page's entry from JSON into a comparable value and back, filling gaps in what it
 * reads. Constructors and assignment set the version through setVersion, which keeps the text and
 * its parsed numbers in step; comparison uses the numbers, toJson the text.
 */
#include "WebUpdateInfo.h"

#include "core/ApplVersion.h"

const QString WebUpdateInfo::NewsWeb = QStringLiteral("newsweb");
const QString WebUpdateInfo::HowtoWeb = QStringLiteral("howtoweb");

namespace {
const QString UnseenVersion = QStringLiteral("0.0.0.0");

QString jsonString(const QJsonObject& object, const QString& key)
{
    // A missing key or a value that is not a string gives an empty text.
    return object.value(key).toString();
}
} // namespace

WebUpdateInfo::WebUpdateInfo(
    const QString& type, const QString& version, const QString& url, QObject* parent)
    : QObject(parent)
    , type(type)
    , url(url)
{
    setVersion(version);
}

WebUpdateInfo::WebUpdateInfo(
    const QString& defaultType, const QJsonObject& object, bool* error, QObject* parent)
    : QObject(parent)
{
    type = jsonString(object, QStringLiteral("type"));
    url = jsonString(object, QStringLiteral("url"));
    setVersion(jsonString(object, QStringLiteral("version")));
    const bool typeMissing = type.isEmpty();
    if (typeMissing) {
        type = (defaultType == NewsWeb || defaultType == HowtoWeb) ? defaultType : NewsWeb;
        // Without an address isInvalid holds, so ApplUpdater drops an entry that came without a
        // type.
        url.clear();
        setVersion(UnseenVersion);
    } else if (version.isEmpty()) {
        setVersion(UnseenVersion);
    }
    if (error)
        *error = typeMissing;
}

// QObject cannot be copied, so the copy starts without a parent, whatever the other has.
WebUpdateInfo::WebUpdateInfo(const WebUpdateInfo& other)
    : QObject(nullptr)
    , BaseObject()
{
    *this = other;
}

WebUpdateInfo& WebUpdateInfo::operator=(const WebUpdateInfo& other)
{
    type = other.type;
    url = other.url;
    setVersion(other.version);
    return *this;
}

WebUpdateInfo::~WebUpdateInfo() = default;

void WebUpdateInfo::setVersion(const QString& text)
{
    version = text;
    numbers = ApplVersion::parseNumbers(text);
}

int WebUpdateInfo::compareVersion(const WebUpdateInfo& other, bool* ok) const
{
    if (ok)
        *ok = true;
    return ApplVersion::compareNumbers(numbers, other.numbers);
}

bool WebUpdateInfo::isInvalid() const
{
    return type.isEmpty() || version.isEmpty() || url.isEmpty();
}

QJsonObject WebUpdateInfo::toJson() const
{
    return QJsonObject {
        { QStringLiteral("type"), type },
        { QStringLiteral("version"), version },
        { QStringLiteral("url"), url },
    };
}
