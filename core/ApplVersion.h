#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "core/BaseObject.h"

// The version of one application: type ("launcher" or "editor"), display name, edition
// ("release" or "inhouse"), the dotted version text and that text parsed into numbers.
// Used as a value: copies have no Qt parent and empty status texts.
class ApplVersion : public QObject, public BaseObject
{
public:
    explicit ApplVersion(QObject* parent = nullptr);
    ApplVersion(const QString& applType, const QString& applName, const QString& edition,
        const QString& version, QObject* parent = nullptr);
    ApplVersion(const ApplVersion& other);
    ApplVersion& operator=(const ApplVersion& other);
    ~ApplVersion() override;

    virtual bool isSameApplication(const ApplVersion& other) const;
    virtual bool isEmpty() const;
    virtual bool isLauncher() const;
    virtual bool isRelease() const;
    virtual bool isReleaseOrLauncher() const;
    virtual QString getApplType() const;
    virtual QString getApplName() const;
    virtual QString getEdition() const;
    virtual QString getVersion() const;
    virtual QString getVersionLabel() const;

    void setApplVersion(const QString& applType, const QString& applName, const QString& edition,
        const QString& version);
    int compareVersion(const ApplVersion& other) const;
    bool isSameVersion(const ApplVersion& other) const;
    bool isOtherEdition(const ApplVersion& other) const;
    bool isSameApplType(const ApplVersion& other) const;
    bool isApplType(const QString& type) const;
    bool isNewerThan(const ApplVersion& other) const;
    bool isNewerMajorMinor(const ApplVersion& other) const;
    bool isNewerRevision(const ApplVersion& other) const;

    const QList<quint32>& getNumbers() const { return numbers; }

    // The dotted text as unsigned numbers, up to the first part that is not one.
    static QList<quint32> parseNumbers(const QString& version);
    // -1, 0 or 1: the first unequal number decides, then the longer list is the greater.
    static int compareNumbers(const QList<quint32>& left, const QList<quint32>& right);

protected:
    QString applType;
    QString applName;
    QString edition;
    QString version;
    QList<quint32> numbers;
};
