#pragma once

#include <QLockFile>
#include <QString>

// The lock that one edit of a shared file holds across processes: several runs of the launcher
// (a main window, projects opened from a file manager) save the same files. It is a QLockFile
// "<file>.lock" beside the file, held while the object lives; a lock left behind by a run that
// was killed is taken over at once, and one older than its stale time is taken over too.
class FileLock
{
public:
    enum State {
        Locked,
        // Another run held the lock for the whole wait.
        Busy,
        // No lock file can be made beside the file (missing or read-only folder); the file
        // itself cannot be replaced there either, so its writer reports the failure.
        Unavailable,
    };

    explicit FileLock(const QString& filePath);

    State state() const { return lockState; }
    // Whether the lock is Busy; if so, errorText becomes the failure text with the lock's own
    // text in its "%1".
    bool isBusy(const QString& failure, QString& errorText) const;

private:
    QString lockPath;
    QLockFile lockFile;
    State lockState = Unavailable;
};
