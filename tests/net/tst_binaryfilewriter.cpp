#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "net/BinaryFileWriter.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"

class TestBinaryFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void writesPrivatelyThenMovesIntoPlace_data();
    void writesPrivatelyThenMovesIntoPlace();
    void replacesExecutableFileWithPlainOne();
    void withoutUpdateLeavesFolderAsItWas();
    void refusesBlankPath();
    void missingFolderFailsToOpen();
    void failedWriteKeepsOldFileWhole();

private:
    QString path(const QString& name) const { return dir->filePath(name); }
    QStringList files() const
    {
        // Hidden is needed because temporary names begin with a dot; without it a leftover would
        // go unnoticed.
        return QDir(dir->path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    static bool write(BinaryFileWriter& writer, const QByteArray& data);

    QScopedPointer<QTemporaryDir> dir;
};

void TestBinaryFileWriter::init()
{
    // Runs before each test and each data row; the reset deletes the previous folder with its
    // contents.
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

namespace {
// The mode 0644 in octal.
const QFileDevice::Permissions Plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// The mode 0755: Plain plus the three execute bits.
const QFileDevice::Permissions Executable
    = Plain | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
} // namespace

bool TestBinaryFileWriter::write(BinaryFileWriter& writer, const QByteArray& data)
{
    // Stops at the first step that fails, and leaves updateFile to the caller.
    return writer.createFile() && writer.writeData(data.constData(), data.size())
        && writer.closeFile();
}

void TestBinaryFileWriter::writesPrivatelyThenMovesIntoPlace_data()
{
    QTest::addColumn<QByteArray>("data");
    // The literal is split because a hex escape takes in every hex digit that follows: "\x7fE"
    // would be a single character. The length is passed because a zero byte sits in the middle:
    // 7f, E, L, F, 0, 1, 2 make 7.
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\0\1\2",
        7);
    // Writing zero bytes must succeed and still produce a file.
    QTest::newRow("empty") << QByteArray();
}

void TestBinaryFileWriter::writesPrivatelyThenMovesIntoPlace()
{
    QFETCH(QByteArray, data);
    const QString target = path(QStringLiteral("setup.sh"));
    BinaryFileWriter writer(target);
    QVERIFY(write(writer, data));
    // Until it is moved, the file is hidden under a name of its own, for the owner alone.
    const QString temporary = writer.temporaryPath();
    // A rename can replace a file in one step only within one file system, hence the target's own
    // folder.
    QCOMPARE(QFileInfo(temporary).absolutePath(), dir->path());
    QVERIFY(QFileInfo(temporary).fileName().startsWith(QLatin1Char('.')));
    QCOMPARE(
        TestFiles::permissionBits(temporary), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(!QFileInfo::exists(target));

    QVERIFY(writer.updateFile());
    QCOMPARE(TestFiles::read(target), data);
    QCOMPARE(TestFiles::permissionBits(target), Plain);
    QCOMPARE(files(), QStringList { QStringLiteral("setup.sh") });
}

void TestBinaryFileWriter::replacesExecutableFileWithPlainOne()
{
    const QString target = path(QStringLiteral("setup.sh"));
    QVERIFY(TestFiles::write(target, "old"));
    // Gives the old file execute bits, so that the later check shows they are not carried over to
    // the new one.
    QVERIFY(QFile::setPermissions(target, Executable));
    BinaryFileWriter writer(target);
    QVERIFY(write(writer, "new"));
    // The new bytes are written and closed by now, but the target changes only with updateFile.
    QCOMPARE(TestFiles::read(target), QByteArray("old"));
    QVERIFY(writer.updateFile());
    QCOMPARE(TestFiles::read(target), QByteArray("new"));
    QCOMPARE(TestFiles::permissionBits(target), Plain);
    QCOMPARE(files(), QStringList { QStringLiteral("setup.sh") });
}

void TestBinaryFileWriter::withoutUpdateLeavesFolderAsItWas()
{
    const QString target = path(QStringLiteral("notes.txt"));
    QVERIFY(TestFiles::write(target, "the user's notes"));
    {
        // The inner scope destroys the writer before the folder is listed. Without updateFile, its
        // temporary file has to be gone by then.
        BinaryFileWriter writer(target);
        QVERIFY(write(writer, "a download that failed"));
    }
    QCOMPARE(files(), QStringList { QStringLiteral("notes.txt") });
    QCOMPARE(TestFiles::read(target), QByteArray("the user's notes"));
}

void TestBinaryFileWriter::refusesBlankPath()
{
    // Braces, because with parentheses this line would declare a function.
    BinaryFileWriter writer { QString() };
    QVERIFY(!writer.createFile());
    QCOMPARE(writer.getErrorMessage(), QStringLiteral("File name is blank."));
}

void TestBinaryFileWriter::missingFolderFailsToOpen()
{
    const QString target = path(QStringLiteral("missing/setup.sh"));
    BinaryFileWriter writer(target);
    QVERIFY(!writer.createFile());
    // The message names the target the caller asked for, not the temporary path.
    QCOMPARE(writer.getErrorMessage(), QStringLiteral("Failed to open new file: %1").arg(target));
    // After a failed createFile the later steps must return false too.
    QVERIFY(!writer.writeData("x", 1));
    QVERIFY(!writer.updateFile());
}

void TestBinaryFileWriter::failedWriteKeepsOldFileWhole()
{
    const QString target = path(QStringLiteral("setup.sh"));
    QVERIFY(TestFiles::write(target, "old installer"));
    {
        BinaryFileWriter writer(target);
        QVERIFY(writer.createFile());
        const QByteArray data(100000, 'x');
        // Declared after the writer and so destroyed before it: the limit no longer holds when the
        // writer goes. The 100000 bytes cannot fit in 4096, so the write has to fail.
        FileSizeLimit limit(4096);
        // Without an active limit the write would succeed and the test would fail for the wrong
        // reason.
        QVERIFY(limit.isActive());
        QVERIFY(!writer.writeData(data.constData(), data.size()));
        QCOMPARE(writer.getErrorMessage(), QStringLiteral("Failed to write: %1").arg(target));
    }
    QCOMPARE(TestFiles::read(target), QByteArray("old installer"));
    QCOMPARE(files(), QStringList { QStringLiteral("setup.sh") });
}

QTEST_GUILESS_MAIN(TestBinaryFileWriter)
#include "tst_binaryfilewriter.moc"
