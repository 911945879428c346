#pragma once

#include <QHash>
#include <QJsonObject>

#include "core/ApplVersion.h"

// One application version offered by the update document, with its installer's address and
// file name per target system. It has no edition.
class ApplUpdateInfo : public ApplVersion
{
public:
    explicit ApplUpdateInfo(QObject* parent = nullptr);
    // One element of "updates"; *error is set (and the entry left empty) when its type, name
    // or version is missing.
    ApplUpdateInfo(const QJsonObject& object, bool* error, QObject* parent = nullptr);
    ApplUpdateInfo(const ApplUpdateInfo& other);
    ApplUpdateInfo& operator=(const ApplUpdateInfo& other);
    ~ApplUpdateInfo() override;

    bool isSameApplication(const ApplVersion& other) const override;
    bool isEmpty() const override;
    bool isReleaseOrLauncher() const override;
    virtual QString getNumericMajorMinor() const;

    QHash<QString, QString> urlByTarget;
    QHash<QString, QString> fileNameByTarget;
};
