#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// Stand-in for the registry keys the launcher reads: one UTF-8 INI file per key below the
// registry folder setting. A subkey is an INI group, a value a key in it.
class NativeRegistry
{
public:
    static const QString UninstallKey;
    static const QString InternetSettingsKey;

    // The settings object of a key path such as
    // "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\".
    static std::unique_ptr<QSettings> open(const QString& keyPath);
    // Where the file of a key path lives.
    static QString filePath(const QString& keyPath);
    // A value as text: a value that the INI reader splits into a list is joined with ", ".
    static QString readText(const QSettings& settings, const QString& key);
};
