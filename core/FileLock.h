#pragma once

#include <QLockFile>
#include <QString>

// The lock that one edit of a shared file holds across processes: several runs of the launcher
// (a main window, projects opened from a file manager) save the same files. It is a QLockFile
// "<file>.lock" beside the file, held while the object lives; a lock left behind by a run that
// was killed is taken over at once, and one older than its stale time is taken over too.
//
// Taking it waits for other runs' saves. While an event loop runs, a window may be on screen,
// and the wait stays too short for a user to notice: a run stopped while it holds the lock
// (under a debugger, a hung disk) must not stop this one's window with it.
class FileLock
{
public:
    enum State {
        Locked,
        // Another run held the lock for the whole wait.
        Busy,
        // Something other than a regular file stands at the lock's path (a folder, a FIFO, a
        // link), which no run removes.
        NotAFile,
        // No lock file can be made beside the file (missing or read-only folder); the file
        // itself cannot be replaced there either, so its writer reports the failure.
        Unavailable,
    };

    explicit FileLock(const QString& filePath);

    State state() const { return lockState; }
    // Busy or NotAFile: the edit must not write.
    bool isRefused() const;
    // What stopped a refused lock, naming the lock's path.
    QString refusal() const;

private:
    bool isNotAFile() const;

    QString lockPath;
    QLockFile lockFile;
    State lockState = Unavailable;
};
