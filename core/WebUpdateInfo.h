#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "core/BaseObject.h"

// The version and address of one web page, "newsweb" or "howtoweb": as the update document
// offers it, and as the state file remembers the one the user has seen.
class WebUpdateInfo : public QObject, public BaseObject
{
    Q_OBJECT

public:
    // The types of the two pages: the maker's news and the how-to page.
    static const QString NewsWeb;
    static const QString HowtoWeb;

    WebUpdateInfo(
        const QString& type, const QString& version, const QString& url, QObject* parent = nullptr);
    // *error is set when the object has no type; the entry then gets the default type (or
    // "newsweb"), version "0.0.0.0" and no address.
    WebUpdateInfo(const QString& defaultType, const QJsonObject& object, bool* error,
        QObject* parent = nullptr);
    WebUpdateInfo(const WebUpdateInfo& other);
    WebUpdateInfo& operator=(const WebUpdateInfo& other);
    ~WebUpdateInfo() override;

    void setVersion(const QString& text);
    int compareVersion(const WebUpdateInfo& other, bool* ok) const;
    bool isInvalid() const;
    QJsonObject toJson() const;

    QString getType() const { return type; }
    QString getUrl() const { return url; }
    QString getVersion() const { return version; }

private:
    QString type;
    QString version;
    QString url;
    QList<quint32> numbers;
};
