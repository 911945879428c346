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
        explicit Edit(SharedFile& file);
        ~Edit();
        Edit(const Edit&) = delete;
        Edit& operator=(const Edit&) = delete;

    private:
        SharedFile& file;
    };

protected:
    enum class Followed { Unchanged, Complete, Incomplete, Unreadable };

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

    // Reads the file again; when another run has changed it, takes that in and applies the
    // unsaved edits to it again.
    Followed followFile();
    // Whether the file holds diskBytes, so that a save of what is held would change nothing.
    // Outside an edit, the file is first read again as an edit would, without the lock.
    bool holdsDiskBytes();
    // Whether the lock of the edit could not be taken; if so, errorText becomes the failure text
    // with the lock's own text in its "%1".
    bool lockRefused(const QString& failure, QString& errorText) const;
    bool isEditing() const { return editDepth > 0; }
    // What the edit's read of the file found.
    Followed followedAtEdit() const { return lastFollowed; }

    // The file's bytes as this run last read or wrote them.
    QByteArray diskBytes;
    // The edits since the last save, applied again to what another run saved meanwhile.
    QVector<std::function<void()>> unsavedEdits;

private:
    void beginEdit();
    void endEdit();

    QString sharedPath;
    std::unique_ptr<FileLock> lock;
    int editDepth = 0;
    int rememberDepth = 0;
    bool replaying = false;
    Followed lastFollowed = Followed::Unchanged;
};
