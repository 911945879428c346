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
    // "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\", holding
    // the key as its file is at this call. It reads a private copy of the file (its fileName()),
    // which lives as long as the object: changes made through it never reach the key. A missing
    // file reads as an empty key.
    static std::unique_ptr<QSettings> open(const QString& keyPath);
    // Where the file of a key path lives.
    static QString filePath(const QString& keyPath);
    // A value as text: a value that the INI reader splits into a list is joined with ", ".
    static QString readText(const QSettings& settings, const QString& key);
};
