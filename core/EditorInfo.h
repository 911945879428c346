#pragma once

#include <QJsonObject>

#include "core/ApplVersion.h"

// One installed application version: its executable and its uninstall command.
class EditorInfo : public ApplVersion
{
public:
    explicit EditorInfo(QObject* parent = nullptr);
    EditorInfo(const QString& applType, const QString& applName, const QString& edition,
        const QString& version, const QString& path, const QString& uninstallerPath,
        QObject* parent = nullptr);
    EditorInfo(const QString& applType, const QString& edition, const QString& version,
        QObject* parent = nullptr);
    // Reads the compact form ("appl_type", "edition", "version") or the full form; *error ends
    // false, since every object gives a record.
    EditorInfo(bool compact, const QJsonObject& object, bool* error, QObject* parent = nullptr);
    EditorInfo(const EditorInfo& other);
    EditorInfo& operator=(const EditorInfo& other);
    ~EditorInfo() override;

    // Whether a registry entry may enter the catalogue.
    bool isValid() const;
    QJsonObject toJson(bool compact) const;

    QString getPath() const { return path; }
    QString getUninstallerPath() const { return uninstallerPath; }

protected:
    QString path;
    QString uninstallerPath;
};

// The value of a JSON key when it is a non-empty string, else the fallback.
QString jsonText(
    const QJsonObject& object, const QString& key, const QString& fallback = QString());
