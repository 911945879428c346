/*
 * Checks that objects sharing one notes file neither lose nor double each other's edits, and that
 * a save is refused while the lock file beside it is held. Each test starts from a fresh folder
 * whose notes.txt holds one note, first. NoteFile supplies the reading, the edit and the byte
 * layout, and the base class the saving. Another run is played by a second NoteFile on the same
 * path, or by a lock taken on that path with .lock added.
 */
#include <QCoreApplication>
#include <QLockFile>
#include <QStringList>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include "core/SharedFile.h"
#include "core/TextFileReader.h"
#include "tests/support/StuckLockHolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowLoop.h"

namespace {
// A file of notes, one a line, that several runs add to: the least a shared file needs.
class NoteFile : public SharedFile
{
public:
    explicit NoteFile(const QString& path)
        : SharedFile(path)
    {
    }

    // The notes are filled before loaded() is told of the bytes they came from. When the read
    // fails, the bytes go to readWithoutTakingIn() instead and the caller gets false.
    bool load()
    {
        QByteArray bytes;
        if (!TextFileReader(filePath()).readBytes(bytes)) {
            readWithoutTakingIn(bytes);
            return false;
        }
        takeIn(bytes);
        loaded(bytes);
        return true;
    }

    // The closure makes the same edit again on notes taken in from another run. It holds its own
    // copy of the note, as it can run long after this call has returned.
    void add(const QString& note)
    {
        const Remembered remembered(*this, [this, note] { add(note); });
        notes.append(note);
        markChanged();
    }

    bool save() { return SharedFile::save(QStringLiteral("Failed to save notes: %1"), errorText); }

    QStringList notes;
    QString errorText;

private:
    // Replaces the notes whole, so an edit not yet saved is gone until it is made again. Empty
    // lines are dropped: first\n gives one note, not two.
    Followed takeIn(const QByteArray& bytes) override
    {
        notes = QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return Followed::Complete;
    }

    // Ends in a line feed, so first and second give first\nsecond\n in the file. A note must hold
    // no line feed itself, or it would be read back as two.
    QByteArray bytesToSave() const override
    {
        return notes.join(QLatin1Char('\n')).toUtf8() + '\n';
    }
};

} // namespace

class TestSharedFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void refusesSaveBesideHeldLock_data();
    void refusesSaveBesideHeldLock();
    void savesNothingUnchangedBesideHeldLock();
    void takesInAnotherRunsSave();
    void replaysUnsavedEditsOnAnotherRunsSave();

private:
    QByteArray onDisk() const { return TestFiles::read(path); }

    std::unique_ptr<QTemporaryDir> dir;
    QString path;
};

void TestSharedFile::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    path = dir->filePath(QStringLiteral("notes.txt"));
    QVERIFY(TestFiles::write(path, "first\n"));
}

void TestSharedFile::refusesSaveBesideHeldLock_data()
{
    QTest::addColumn<bool>("byAnotherRun");
    QTest::newRow("held by another run") << true;
    // flock(1) writes nothing into the file that it holds.
    QTest::newRow("held by flock") << false;
}

void TestSharedFile::refusesSaveBesideHeldLock()
{
    QFETCH(bool, byAnotherRun);
    if (!byAnotherRun && !StuckLockHolder::canHoldByFlock())
        QSKIP("flock(1) is not installed");
    NoteFile file(path);
    QVERIFY(file.load());
    const QString lockPath = path + QStringLiteral(".lock");
    QLockFile run(lockPath);
    StuckLockHolder flock(lockPath);
    if (byAnotherRun)
        QVERIFY(run.tryLock(0));
    else
        QVERIFY2(flock.hold(StuckLockHolder::HeldByFlock), qPrintable(flock.failure()));

    file.add(QStringLiteral("second"));
    // The save runs inside an event loop, where a held lock is refused and not waited for.
    QVERIFY(!WindowLoop::call([&] { return file.save(); }));
    // The holder as QLockFile names it: this process, on this host.
    const QString holder = byAnotherRun ? QStringLiteral(" (held by process %1 on %2)")
                                              .arg(QCoreApplication::applicationPid())
                                              .arg(QSysInfo::machineHostName())
                                        : QString();
    QCOMPARE(file.errorText,
        QStringLiteral("Failed to save notes: Failed to lock file: %1").arg(lockPath) + holder);
    QCOMPARE(onDisk(), QByteArray("first\n"));

    run.unlock();
    flock.release();
    // The refused note is still in memory, so the same object saves it without a second add().
    QVERIFY2(file.save(), qPrintable(file.errorText));
    QCOMPARE(onDisk(), QByteArray("first\nsecond\n"));
}

void TestSharedFile::savesNothingUnchangedBesideHeldLock()
{
    NoteFile file(path);
    QVERIFY(file.load());
    QLockFile holder(path + QStringLiteral(".lock"));
    QVERIFY(holder.tryLock(0));
    // Outside an event loop a refused lock would have been waited for.
    QVERIFY2(file.save(), qPrintable(file.errorText));
    QCOMPARE(onDisk(), QByteArray("first\n"));
}

void TestSharedFile::takesInAnotherRunsSave()
{
    NoteFile window(path);
    QVERIFY(window.load());
    NoteFile other(path);
    QVERIFY(other.load());
    other.add(QStringLiteral("other's"));
    QVERIFY(other.save());

    // Nothing of the window's own to save: it only takes in the other run's save.
    QVERIFY(window.save());
    QCOMPARE(window.notes, (QStringList { "first", "other's" }));
    QCOMPARE(onDisk(), QByteArray("first\nother's\n"));
}

void TestSharedFile::replaysUnsavedEditsOnAnotherRunsSave()
{
    NoteFile window(path);
    QVERIFY(window.load());
    window.add(QStringLiteral("window's"));
    {
        // The block ends the holder's life, which frees the lock for the saves below, while the
        // window's note stays unsaved.
        QLockFile holder(path + QStringLiteral(".lock"));
        QVERIFY(holder.tryLock(0));
        QVERIFY(!WindowLoop::call([&] { return window.save(); }));
    }
    NoteFile other(path);
    QVERIFY(other.load());
    other.add(QStringLiteral("other's"));
    QVERIFY(other.save());

    // The window's edit is made again on what the other run saved, and saved once.
    QVERIFY2(window.save(), qPrintable(window.errorText));
    QCOMPARE(onDisk(), QByteArray("first\nother's\nwindow's\n"));
    // Nothing is left to replay by now; a second window's line would mean that the saved edit was
    // still remembered.
    QVERIFY(window.save());
    QCOMPARE(onDisk(), QByteArray("first\nother's\nwindow's\n"));
}

QTEST_GUILESS_MAIN(TestSharedFile)
#include "tst_sharedfile.moc"
