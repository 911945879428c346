#pragma once

#include <QJsonObject>
#include <QString>

#include "core/EditorInfo.h"

// The launcher's own installed version: always of type "launcher" and edition "release".
class LauncherInfo : public EditorInfo
{
public:
    LauncherInfo(const QString& applName, const QString& version, const QString& path,
        const QString& uninstallerPath);
    // Every object gives a record, so *error always ends false.
    LauncherInfo(const QJsonObject& object, bool* error, QObject* parent = nullptr);
    LauncherInfo(const LauncherInfo& other) = default;
    LauncherInfo& operator=(const LauncherInfo& other) = default;
    ~LauncherInfo() override;

    QJsonObject toJson() const;
};
