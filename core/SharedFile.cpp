#include "SharedFile.h"

#include "core/FileLock.h"
#include "core/TextFileReader.h"

SharedFile::Edit::Edit(SharedFile& file)
    : file(file)
{
    file.beginEdit();
}

SharedFile::Edit::~Edit()
{
    file.endEdit();
}

SharedFile::Remembered::Remembered(SharedFile& file, const std::function<void()>& edit)
    : file(file)
{
    if (file.rememberDepth++ == 0 && !file.replaying)
        file.unsavedEdits.append(edit);
}

SharedFile::Remembered::~Remembered()
{
    --file.rememberDepth;
}

SharedFile::SharedFile(const QString& filePath)
    : sharedPath(filePath)
{
}

SharedFile::~SharedFile() = default;

SharedFile::Followed SharedFile::followFile()
{
    TextFileReader reader(sharedPath);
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
    diskBytes = bytes;
    replaying = true;
    for (const std::function<void()>& edit : qAsConst(unsavedEdits))
        edit();
    replaying = false;
    return followed;
}

bool SharedFile::holdsUnchanged() const
{
    return lock && lock->state() == FileLock::Locked && lastFollowed == Followed::Unchanged;
}

bool SharedFile::lockRefused(const QString& failure, QString& errorText) const
{
    return lock->isBusy(failure, errorText);
}

void SharedFile::beginEdit()
{
    if (editDepth++ > 0)
        return;
    lock = std::make_unique<FileLock>(sharedPath);
    lastFollowed = Followed::Unchanged;
    if (lock->state() == FileLock::Busy)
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
