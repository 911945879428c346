#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class FileLock;

// A file that several runs of the launcher save: a main window, and the runs that open projects
// named on their command lines, several at once from a file manager. Every save holds the file's
// lock ("<file>.lock"), reads the file again and, when another run has saved it since, takes what
// that run saved and applies this run's unsaved edits to it again before writing, so that no run
// undoes another's save.
//
// The class keeps the books of that: which bytes the file held when this run last read or wrote
// it, whether what this run holds differs from them, and which edits are still to be saved. A
// subclass tells it of its loads (loaded, readWithoutTakingIn) and saves through it (save,
// writeFile); it marks each change of what it holds with markChanged.
class SharedFile
{
public:
    // Holds the lock from an edit to its save, so that the edit is made on what is on disk and
    // its messages (the serial number of an added entry) tell what is written:
    //
    //     const ApplInfo::Edit edit(*applInfo);
    //     applInfo->appendHistoryInfo(entry);
    //     log(applInfo->message);
    //     applInfo->updateFile();
    class Edit
    {
    public:
        // Waits for the lock as long as FileLock::usualWaitMs.
        explicit Edit(SharedFile& file);
        // Waits at most lockWaitMs, unless an edit of the file is under way already.
        Edit(SharedFile& file, int lockWaitMs);
        ~Edit();
        Edit(const Edit&) = delete;
        Edit& operator=(const Edit&) = delete;

    private:
        SharedFile& file;
    };

    const QString& filePath() const { return path; }
    // Whether this run holds a change that the file lacks.
    bool hasUnsavedChanges() const { return changed; }
    // Whether the last edit found the lock held by another run for its whole wait.
    bool metBusyLock() const { return lockWasBusy; }
    QString lockPath() const;

protected:
    enum class Followed { Unchanged, Complete, Incomplete, Unreadable };
    enum class Write { Create, Update };

    // Remembers an edit for as long as it is unsaved, unless it is part of a remembered one or
    // is made again right now.
    class Remembered
    {
    public:
        Remembered(SharedFile& file, const std::function<void()>& edit);
        ~Remembered();
        Remembered(const Remembered&) = delete;
        Remembered& operator=(const Remembered&) = delete;

    private:
        SharedFile& file;
    };

    explicit SharedFile(const QString& filePath);
    virtual ~SharedFile();

    // Takes in what another run saved: Complete or Incomplete as it reads, or Unreadable, with
    // nothing taken in, when it does not read at all.
    virtual Followed takeIn(const QByteArray& bytes) = 0;
    // A save has taken in what another run saved before it edits or writes.
    virtual void tookInBeforeSave() { }
    // The text that a save writes.
    virtual QByteArray bytesToSave() const = 0;

    // A load has taken in these bytes of the file whole: nothing of this run's is unsaved.
    void loaded(const QByteArray& bytes);
    // A load has read these bytes but could not take them in: what this run holds is not what
    // the file holds, and a repair compares with what was read.
    void readWithoutTakingIn(const QByteArray& bytes);
    // What this run holds has changed since the file was last read or written.
    void markChanged() { changed = true; }
    // Goes back to what the file held when this run last read or wrote it, dropping every
    // unsaved edit.
    void forgetUnsavedEdits();

    // Saves what this run holds. When the file holds exactly that, nothing is written and no lock
    // is taken, so a run stuck while it holds the lock cannot fail the save and a large file is
    // not written out anew. Otherwise false when the lock is refused or the write fails, with
    // errorText the failure text with the reason in its "%1".
    bool save(const QString& failure, QString& errorText);
    // Writes bytes in place of the file, as the file's text from then on: no edit is unsaved.
    // False, with errorText as for save, when the writer failed.
    bool writeFile(const QByteArray& bytes, Write how, const QString& failure, QString& errorText);

    // Reads the file again; when another run has changed it, takes that in and applies the
    // unsaved edits to it again.
    Followed followFile();
    // Whether the lock of the edit could not be taken; if so, errorText becomes the failure text
    // with the lock's own text in its "%1".
    bool lockRefused(const QString& failure, QString& errorText) const;
    bool isEditing() const { return editDepth > 0; }
    // What the edit's read of the file found.
    Followed followedAtEdit() const { return lastFollowed; }
    // The file's bytes as this run last read or wrote them.
    const QByteArray& savedBytes() const { return diskBytes; }

private:
    void beginEdit(int lockWaitMs);
    void endEdit();
    // Whether a save would write nothing: this run holds no change and the file still holds
    // diskBytes. Outside an edit the file is first read again and merged, as an edit would, but
    // without the lock: what another run saved is taken in and the unsaved edits are applied to
    // it, which may leave a change to save.
    bool followFileFindingNothingToSave();
    void takeAsFileText(const QByteArray& bytes);

    QString path;
    std::unique_ptr<FileLock> lock;
    QByteArray diskBytes;
    // The edits since the last save, applied again to what another run saved meanwhile.
    QVector<std::function<void()>> unsavedEdits;
    bool changed = false;
    bool lockWasBusy = false;
    int editDepth = 0;
    int rememberDepth = 0;
    bool replaying = false;
    Followed lastFollowed = Followed::Unchanged;
};
