#pragma once

#include <QByteArray>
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
    // the key as its file is at this call, however recently that file changed. It reads an
    // in-memory snapshot of the file (its fileName()), which lives as long as the object and
    // leaves nothing on disk. It is read-only: QSettings would keep a change that it cannot
    // save in its process-wide cache and show it to a later reading of another snapshot.
    // A missing file reads as an empty key.
    static std::unique_ptr<const QSettings> open(const QString& keyPath);
    // The bytes of a key's file as they are now; a missing or unreadable file gives none, which
    // reads as an empty key, and so does a path that holds no regular file (such as a FIFO,
    // which is not waited for). The same bytes always read as the same key.
    static QByteArray contentsOf(const QString& keyPath);
    // Why the key cannot be read when its path holds something other than a regular file; empty
    // for a file and for nothing, which reads as an empty key.
    static QString readFailure(const QString& keyPath);
    // The settings object reading such bytes, as open() does. Only when the system cannot make
    // an in-memory file does it read the file at fallbackPath instead.
    static std::unique_ptr<const QSettings> settingsOf(
        const QByteArray& contents, const QString& fallbackPath);
    // Where the file of a key path lives.
    static QString filePath(const QString& keyPath);
    // A value as text: a value that the INI reader splits into a list is joined with ", ".
    static QString readText(const QSettings& settings, const QString& key);
};
