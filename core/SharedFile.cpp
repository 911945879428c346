/*
 * Keeps an in-memory state in step with a file that others may also write. diskBytes is the file's
 * content as last seen, and unsavedEdits holds the changes made since then. followFile takes in
 * new content and runs those edits again on top of it, so a save does not lose either side. An
 * Edit holds the lock from the outermost beginEdit to its endEdit, and a save writes inside one.
 */
#include "SharedFile.h"

#include "core/FileLock.h"
#include "core/TextFileReader.h"
#include "core/TextFileWriter.h"

SharedFile::Edit::Edit(SharedFile& file)
    : Edit(file, FileLock::usualWaitMs())
{
}

SharedFile::Edit::Edit(SharedFile& file, int lockWaitMs)
    : file(file)
{
    file.beginEdit(lockWaitMs);
}

SharedFile::Edit::~Edit()
{
    file.endEdit();
}

SharedFile::Remembered::Remembered(SharedFile& file, const std::function<void()>& edit)
    : file(file)
{
    // Only the outermost call is recorded, since running it again repeats the nested ones. A
    // replay records nothing, as that would alter the list being run. The edit may run long after
    // this object is gone, so what it captures must still exist then.
    if (file.rememberDepth++ == 0 && !file.replaying)
        file.unsavedEdits.append(edit);
}

SharedFile::Remembered::~Remembered()
{
    --file.rememberDepth;
}

SharedFile::SharedFile(const QString& filePath)
    : path(filePath)
{
}

SharedFile::~SharedFile() = default;

QString SharedFile::lockPath() const
{
    return FileLock::lockPathOf(path);
}

void SharedFile::loaded(const QByteArray& bytes)
{
    takeAsFileText(bytes);
}

void SharedFile::readWithoutTakingIn(const QByteArray& bytes)
{
    diskBytes = bytes;
    // Marks the state as differing from the file, so that the next save does not skip writing.
    changed = true;
}

void SharedFile::forgetUnsavedEdits()
{
    unsavedEdits.clear();
    changed = diskBytes.isEmpty() || takeIn(diskBytes) == Followed::Unreadable;
}

bool SharedFile::save(const QString& failure, QString& errorText)
{
    if (followFileFindingNothingToSave())
        return true;
    // Opening the edit follows the file again under the lock, so bytesToSave is called after any
    // newer content was taken in.
    const Edit edit(*this);
    if (lockRefused(failure, errorText))
        return false;
    return writeFile(bytesToSave(), Write::Update, failure, errorText);
}

bool SharedFile::writeFile(
    const QByteArray& bytes, Write how, const QString& failure, QString& errorText)
{
    TextFileWriter writer(path);
    if (!(how == Write::Create ? writer.createFile(bytes) : writer.updateFile(bytes))) {
        errorText = failure.arg(writer.getErrorMessage());
        return false;
    }
    takeAsFileText(bytes);
    return true;
}

SharedFile::Followed SharedFile::followFile()
{
    TextFileReader reader(path);
    if (!diskBytes.isEmpty() && reader.holds(diskBytes))
        return Followed::Unchanged;
    QByteArray bytes;
    // A missing file leaves nothing to take in; an unreadable one is replaced as before.
    if (!reader.readBytes(bytes))
        return Followed::Unreadable;
    if (bytes == diskBytes)
        return Followed::Unchanged;
    const Followed followed = takeIn(bytes);
    if (followed == Followed::Unreadable)
        return followed;
    // Set only after takeIn succeeded, so unreadable content is not remembered as seen. changed is
    // cleared before the replay, so an edit that sets it leaves it set.
    diskBytes = bytes;
    changed = false;
    replaying = true;
    for (const std::function<void()>& edit : qAsConst(unsavedEdits))
        edit();
    replaying = false;
    return followed;
}

bool SharedFile::followFileFindingNothingToSave()
{
    if (changed)
        return false;
    if (!isEditing()) {
        const Followed followed = followFile();
        if (followed == Followed::Complete || followed == Followed::Incomplete)
            tookInBeforeSave();
        return followed != Followed::Unreadable && !diskBytes.isEmpty() && !changed;
    }
    if (diskBytes.isEmpty())
        return false;
    // The lock has kept the file as the edit read it.
    if (lock->state() == FileLock::Locked && lastFollowed != Followed::Unreadable)
        return true;
    return TextFileReader(path).holds(diskBytes);
}

bool SharedFile::lockRefused(const QString& failure, QString& errorText) const
{
    if (!lock->isRefused())
        return false;
    errorText = failure.arg(lock->refusal());
    return true;
}

void SharedFile::beginEdit(int lockWaitMs)
{
    // Nested edits share the outermost lock, and their own wait time is not used.
    if (editDepth++ > 0)
        return;
    lock = std::make_unique<FileLock>(path, lockWaitMs);
    lockWasBusy = lock->state() == FileLock::Busy;
    lastFollowed = Followed::Unchanged;
    if (lock->isRefused())
        return;
    lastFollowed = followFile();
    if (lastFollowed == Followed::Complete || lastFollowed == Followed::Incomplete)
        tookInBeforeSave();
}

void SharedFile::endEdit()
{
    if (--editDepth == 0)
        lock.reset();
}

void SharedFile::takeAsFileText(const QByteArray& bytes)
{
    diskBytes = bytes;
    unsavedEdits.clear();
    changed = false;
}
