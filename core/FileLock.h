#pragma once

#include <QLockFile>
#include <QString>

// The lock that one edit of a shared file holds across processes: several runs of the launcher
// (a main window, projects opened from a file manager) save the same files. It is a QLockFile
// "<file>.lock" beside the file, held while the object lives; a lock left behind by a run that
// was killed is taken over at once, and one older than its stale time is taken over too.
//
// Taking it waits for other runs' saves, as long as its taker can wait. While an event loop
// runs, a window may be on screen, and the wait stays too short for a user to notice: a run
// stopped while it holds the lock (under a debugger, a hung disk) must not stop this one's window
// with it.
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

    // Long enough for the saves of other runs that open projects at the same time.
    static constexpr int WaitInEventLoopMs = 250;
    static constexpr int WaitMs = 20000;
    // For a save that nobody waits for any more (the editor of a project opened from the
    // command line has started, the main window has closed): on a slow disk twenty runs that
    // save one after another, or a run that keeps the lock through a long save, take far longer
    // than a window could wait.
    static constexpr int LongWaitMs = 120000;

    // Waits at most waitMs; 0 tries once.
    FileLock(const QString& filePath, int waitMs);

    // WaitInEventLoopMs while an event loop runs, else WaitMs.
    static int usualWaitMs();
    static QString lockPathOf(const QString& filePath);
    State state() const { return lockState; }
    // Busy or NotAFile: the edit must not write.
    bool isRefused() const;
    // What stopped a refused lock, naming the lock's path and, when it tells them, the process
    // that held it and its host.
    QString refusal() const;

private:
    bool isNotAFile() const;
    QString holderOfLock() const;

    QString lockPath;
    QLockFile lockFile;
    State lockState = Unavailable;
    QString holder;
};
